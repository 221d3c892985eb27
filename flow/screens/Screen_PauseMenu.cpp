/*
 * Freezes the game while the menu is up and lets the player resume, restart or flip settings.
 * Display pauses time, but the release sits in OnDisable, so Hide and any other way of disabling
 * the menu share it. The setting buttons only change PlayerSettings; the labels follow through its
 * Changed event, which is listened to between OnEnable and OnDisable.
 */
#include "flow/screens/Screen_PauseMenu.h"

#include "kit/GameManager.h"
#include "kit/PlayerSettings.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Assert.h"
#include "platform/core/EventStream.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace Tarvo {

using Brantik::PlayerSettings;

void Screen_PauseMenu::Describe(eng::TypeBuilder<Screen_PauseMenu>& t) {
    t.Base<Brantik::Screen>()
        .Field("BTN_resume", &Screen_PauseMenu::BTN_resume)
        .Required()
        .Field("BTN_restart", &Screen_PauseMenu::BTN_restart)
        .Required()
        .Field("BTN_sound", &Screen_PauseMenu::BTN_sound)
        .Required()
        .Field("BTN_music", &Screen_PauseMenu::BTN_music)
        .Required()
        .Field("BTN_vibration", &Screen_PauseMenu::BTN_vibration)
        .Required()
        .Field("TXT_sound", &Screen_PauseMenu::TXT_sound)
        .Required()
        .Field("TXT_music", &Screen_PauseMenu::TXT_music)
        .Required()
        .Field("TXT_vibration", &Screen_PauseMenu::TXT_vibration)
        .Required();
}

bool Screen_PauseMenu::IsOpen() const {
    // Reads the hierarchy rather than a flag of its own, so a menu under an inactive parent counts
    // as closed.
    return GetObject().ActiveInHierarchy();
}

void Screen_PauseMenu::Display() {
    Screen::Display();
    eng::Time::SetPaused(true);
    // Settings may have changed while the menu was disabled and not listening, so the labels are
    // brought up to date at each opening.
    RefreshLabels();
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("pause", {{"paused", true}});
}

void Screen_PauseMenu::Hide() {
    // Read before the base class hides the screen, as the answer may change there. Hiding a menu
    // that is already closed then emits no second "paused: false" event.
    bool wasOpen = IsOpen();
    Screen::Hide();
    if (wasOpen && eng::EventStream::Enabled()) eng::EventStream::Emit("pause", {{"paused", false}});
}

void Screen_PauseMenu::OnEnable() {
    BTN_resume->OnClick.Add(this, &Screen_PauseMenu::BTN_resume_OnClick);
    BTN_restart->OnClick.Add(this, &Screen_PauseMenu::BTN_restart_OnClick);
    BTN_sound->OnClick.Add(this, &Screen_PauseMenu::BTN_sound_OnClick);
    BTN_music->OnClick.Add(this, &Screen_PauseMenu::BTN_music_OnClick);
    BTN_vibration->OnClick.Add(this, &Screen_PauseMenu::BTN_vibration_OnClick);
    // The M key changes the sound while the menu is open too.
    PlayerSettings::Changed().Add(this, &Screen_PauseMenu::RefreshLabels);
}

void Screen_PauseMenu::OnDisable() {
    BTN_resume->OnClick.Remove(this, &Screen_PauseMenu::BTN_resume_OnClick);
    BTN_restart->OnClick.Remove(this, &Screen_PauseMenu::BTN_restart_OnClick);
    BTN_sound->OnClick.Remove(this, &Screen_PauseMenu::BTN_sound_OnClick);
    BTN_music->OnClick.Remove(this, &Screen_PauseMenu::BTN_music_OnClick);
    BTN_vibration->OnClick.Remove(this, &Screen_PauseMenu::BTN_vibration_OnClick);
    PlayerSettings::Changed().Remove(this, &Screen_PauseMenu::RefreshLabels);
    // However the menu goes (resume, a reload, a hidden panel), the game goes on.
    eng::Time::SetPaused(false);
}

void Screen_PauseMenu::BTN_resume_OnClick() {
    Hide();
}

void Screen_PauseMenu::BTN_restart_OnClick() {
    // Closing comes first, so the resume event goes out before the restart begins.
    Hide();
    // The menu opens only over a level that the game manager has started.
    Brantik::GameManager* gm = Brantik::GameManager::Current();
    ENG_ASSERT(gm, "the pause menu runs beside the main scene's game manager");
    gm->RestartGame();
}

void Screen_PauseMenu::BTN_sound_OnClick() {
    // Flips the stored value and leaves the label alone: RefreshLabels runs from the Changed
    // event, the same route a change by key takes. The music and vibration buttons work alike.
    PlayerSettings::SetSound(!PlayerSettings::Current().sound);
}

void Screen_PauseMenu::BTN_music_OnClick() {
    PlayerSettings::SetMusic(!PlayerSettings::Current().music);
}

void Screen_PauseMenu::BTN_vibration_OnClick() {
    PlayerSettings::SetVibration(!PlayerSettings::Current().vibration);
}

void Screen_PauseMenu::RefreshLabels() {
    const Brantik::PlayerSettingsData& s = PlayerSettings::Current();
    TXT_sound->SetText(s.sound ? "SOUND: ON" : "SOUND: OFF");
    TXT_music->SetText(s.music ? "MUSIC: ON" : "MUSIC: OFF");
    TXT_vibration->SetText(s.vibration ? "VIBRATION: ON" : "VIBRATION: OFF");
}

}  // namespace Tarvo

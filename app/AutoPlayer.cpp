#include "app/AutoPlayer.h"

#include <random>
#include <vector>

#include "flow/UIManager_Tarvo.h"
#include "flow/screens/Screen_HUD.h"
#include "gameplay/characters/Character.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/TapFastSequence.h"
#include "kit/GameManager.h"
#include "kit/ui/UIButton.h"
#include "platform/camera/CameraBrain.h"
#include "platform/canvas/Canvas.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Tarvo {

namespace {
// The screen point of the nearest living enemy in view, if any.
bool NearestEnemyOnScreen(eng::World& world, std::vector<Character*>& characters, eng::Vec3& screen) {
    auto* brain = world.FindService<eng::CameraBrain>();
    if (!brain) return false;
    characters.clear();
    world.FindObjectsOfType(characters);
    float best = 1e30f;
    bool found = false;
    for (Character* c : characters) {
        if (!c->IsEnemy() || c->IsDead || !c->Body()) continue;
        eng::Object* aim = c->Body()->Center() ? c->Body()->Center() : &c->Body()->GetObject();
        eng::Vec3 v = brain->WorldToViewportPoint(aim->Position());
        if (v.z <= 0.0f || v.x < 0.02f || v.x > 0.98f || v.y < 0.02f || v.y > 0.98f) continue;
        if (v.z < best) {
            best = v.z;
            screen = {v.x * static_cast<float>(eng::Screen::Width()),
                      v.y * static_cast<float>(eng::Screen::Height()), 0};
            found = true;
        }
    }
    return found;
}
// The centre of a button on screen, if any is up. Taps go round the buttons that are up, the last
// drawn (on top) first: a screen whose top button does nothing yet (a chest room's spent cell) still
// gets its way out pressed.
bool ButtonOnScreen(eng::World& world, std::vector<Brantik::UIButton*>& buttons, long& presses,
                    eng::Vec3& screen) {
    buttons.clear();
    world.FindObjectsOfType(buttons);
    // The built-in player never pauses.
    const Tarvo::UIManager_Tarvo* ui = Tarvo::UIManager_Tarvo::Instance();
    const Brantik::UIButton* pause =
        ui && ui->Screens().screen_hud ? ui->Screens().screen_hud->BTN_pause : nullptr;
    std::erase_if(buttons, [pause](Brantik::UIButton* b) {
        if (!b->IsActiveAndEnabled() || b == pause) return true;
        auto* rect = b->GetObject().GetComponent<eng::RectTransform>();
        if (!rect) return true;
        eng::PixelRect r = rect->ScreenRect();
        return r.width <= 0 || r.height <= 0;
    });
    if (buttons.empty()) return false;
    std::size_t pick = buttons.size() - 1 - static_cast<std::size_t>(presses++) % buttons.size();
    eng::PixelRect r = buttons[pick]->GetObject().GetComponent<eng::RectTransform>()->ScreenRect();
    screen = {r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0};
    return true;
}
}  // namespace

void AutoPlayer::Feed() {
    // Lift one frame after every touch, so each touch is a fresh tap.
    if (down) {
        eng::Input::FeedPointerUp();
        down = false;
        return;
    }
    // Ten taps a second: enough to start the game and keep the run-up gauge full. An aimed tap at an
    // enemy takes a person longer, so the next one comes later.
    if (++framesSinceTap < framesToNextTap) return;
    eng::Vec3 at{static_cast<float>(eng::Screen::Width()) * 0.5f,
                 static_cast<float>(eng::Screen::Height()) * 0.5f, 0};
    // While a level is being played the taps go to the enemies; once it is decided (won or lost)
    // they go to the screen's button, whatever is still standing in view, so a run goes on from floor
    // to floor.
    Brantik::GameManager* manager = Brantik::GameManager::Current();
    bool playing = manager && manager->IsLevelStarted() && !manager->LevelHasEnded();
    // The run-up wants taps, as fast as can be, anywhere.
    TapFastSequence* runUp = TapFastSequence::Instance();
    bool runningUp = runUp && runUp->IsSequenceStarted();
    bool aimed = false;
    if (playing && !runningUp) {
        aimed = NearestEnemyOnScreen(world, characters, at);
        if (aimed) {
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            float reach = kAimError * static_cast<float>(eng::Screen::Width());
            at.x += unit(aimError) * reach;
            at.y += unit(aimError) * reach;
        }
    } else {
        ButtonOnScreen(world, buttons, buttonPresses, at);
    }
    eng::Input::FeedPointerDown(at.x, at.y);
    down = true;
    framesSinceTap = 0;
    framesToNextTap = aimed ? kFramesBetweenAimedTaps : kFramesBetweenTaps;
}

}  // namespace Tarvo

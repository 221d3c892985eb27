/*
 * Fills the bar towards the next weapon after a level. Display prepares the start and target
 * shares, and the animation begins once both the filling and the Intro are done, in whichever
 * order they finish. The bar's tween and the percent count then run side by side, and the end of
 * the count stores the new share. A full bar notifies the UI manager, while a partial one, or
 * holding the last weapon, brings up the Next button.
 */
#include "flow/screens/Screen_RewardLoading.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/UIManager_Tarvo.h"
#include "gameplay/combat/WeaponManager.h"
#include "gameplay/combat/WeaponSettings.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIButton.h"
#include "kit/ui/UIUtils.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioService.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

void Screen_RewardLoading::Describe(eng::TypeBuilder<Screen_RewardLoading>& t) {
    t.Base<Screen>()
        .Field("IMG_loadingBar", &Screen_RewardLoading::IMG_loadingBar)
        .Required()
        .Field("IMG_loadingBarBG", &Screen_RewardLoading::IMG_loadingBarBG)
        .Required()
        .Field("TXT_loadingBar", &Screen_RewardLoading::TXT_loadingBar)
        .Required()
        .Field("BTN_next", &Screen_RewardLoading::BTN_next)
        .Required()
        .Field("TXT_currency", &Screen_RewardLoading::TXT_currency)
        .Required()
        .Field("weaponContainer", &Screen_RewardLoading::weaponContainer)
        .Required()
        .Field("TXT_nextReward", &Screen_RewardLoading::TXT_nextReward)
        .Required()
        .Field("TXT_level", &Screen_RewardLoading::TXT_level)
        .Required()
        .Field("loadingPercentWonEachGame", &Screen_RewardLoading::loadingPercentWonEachGame)
        .Field("loadingTweenDuration", &Screen_RewardLoading::loadingTweenDuration)
        .Field("barShakeDuration", &Screen_RewardLoading::barShakeDuration)
        .Field("barShakeLoopCount", &Screen_RewardLoading::barShakeLoopCount)
        .Field("txtEndScale", &Screen_RewardLoading::txtEndScale)
        .Field("d_customLoadingPercent", &Screen_RewardLoading::d_customLoadingPercent)
        .Field("d_customLoadingPercentAmount", &Screen_RewardLoading::d_customLoadingPercentAmount)
        .Method("NotifyIntroAnimationEnd", &Screen_RewardLoading::NotifyIntroAnimationEnd);
}

namespace {

// The game's scene always carries the weapon progression beside the user interface.
Tarvo::WeaponManager& Weapons() {
    Tarvo::WeaponManager* weapons = Tarvo::WeaponManager::Instance();
    ENG_ASSERT(weapons, "the reward screens run beside the game scene's weapon manager");
    return *weapons;
}

// A share of the bar as the percent text. The bar can overflow (a share added to a nearly full
// bar), but the text never reads past 100; the small lift keeps a sum of float shares such as
// 0.1 + 0.2 from showing one percent short.
std::string PercentText(float percent) {
    // 29.9995 becomes 30.0005 and reads 30%, while 29.99 still reads 29%. An overflowing 120 reads
    // 100%.
    float value = std::clamp(std::floor(percent + 1e-3f), 0.0f, 100.0f);
    return std::to_string(static_cast<int>(value)) + "%";
}

}  // namespace

void Screen_RewardLoading::OnEnable() {
    Screen::OnEnable();
    // Cleared on enable rather than in Display, so that an Intro end arriving before the screen is
    // filled stays recorded in introEnded.
    filled = introEnded = barStarted = nextClicked = false;
    BTN_next->GetObject().SetActive(false);
    BTN_next->OnClick.Add(this, &Screen_RewardLoading::BTN_next_OnClick);
}

void Screen_RewardLoading::OnDisable() {
    Screen::OnDisable();
    BTN_next->OnClick.Remove(this, &Screen_RewardLoading::BTN_next_OnClick);
}

void Screen_RewardLoading::Display() {
    Screen::Display();
    ResetScreen();
    // This text shows the score of the level just played, not the saved coin total.
    TXT_currency->SetText("+" + std::to_string(Tarvo::UIManager_Tarvo::OfScreens().LastLevelScore()));
    bool last = HoldsLastWeapon();
    weaponContainer->SetActive(!last);
    TXT_nextReward->SetActive(!last);
    filled = true;
    // Makes up for an Intro that ended before the texts and bar were ready; that earlier call only
    // set introEnded.
    if (introEnded) NotifyIntroAnimationEnd();
}

// Shows the stored share, then moves currentLoadingPercent on to the target. With 0.3 stored and
// 0.2 won per game, the text reads 30%, the bar stands at 0.3 and the target is 0.5. The share is
// read afresh each time, so a repeated call does not add the win twice.
void Screen_RewardLoading::ResetScreen() {
    currentLoadingPercent = d_customLoadingPercent ? d_customLoadingPercentAmount
                                                   : SaveManager::currentSave().currentRewardLoadingPercent;
    // Rounded here (halves to even), floored while counting: the shown start is the nearest.
    float shown = std::clamp(std::nearbyint(currentLoadingPercent * 100.0f), 0.0f, 100.0f);
    TXT_loadingBar->SetText(std::to_string(static_cast<int>(shown)) + "%");
    // A pulse cut short by an earlier showing must not leave the text grown.
    eng::tweens::Of(TXT_loadingBar->GetObject()).Kill();
    TXT_loadingBar->GetObject().SetLocalScale({1, 1, 1});

    Tarvo::WeaponManager& weapons = Weapons();
    currentPlayerWeapon = weapons.CurrentPlayerWeapon();
    // No character in hand (a screen forced for debugging): the saved weapon is the one held.
    if (!currentPlayerWeapon)
        currentPlayerWeapon = weapons.GetPlayerWeapon(SaveManager::currentSave().currentWeaponID);
    nextPlayerWeapon = weapons.NextPlayerWeapon();
    if (nextPlayerWeapon) {
        IMG_loadingBar->SetPicture(nextPlayerWeapon->filledImage);
        IMG_loadingBarBG->SetPicture(nextPlayerWeapon->backgroundImage);
    }
    // A fill still running from an earlier showing would overwrite the amount set next.
    eng::tweens::Of(IMG_loadingBar->GetObject()).Kill();
    IMG_loadingBar->SetFillAmount(currentLoadingPercent);
    currentLoadingPercent += loadingPercentWonEachGame;
    TXT_level->SetText("FLOOR " + std::to_string(SaveManager::currentSave().level - 1));
}

bool Screen_RewardLoading::HoldsLastWeapon() const {
    // Without a weapon held there is nothing to win.
    if (!currentPlayerWeapon) return true;
    // Weapon ids are compared as zero-based positions: with four weapons, id 3 is the last. The
    // cast to int makes an empty list give -1, which counts as holding the last one.
    return currentPlayerWeapon->id >= static_cast<int>(Weapons().gameWeapons.size()) - 1;
}

void Screen_RewardLoading::NotifyIntroAnimationEnd() {
    if (!IsShown()) return;
    if (!filled) {
        introEnded = true;
        return;
    }
    // From here on a repeated Intro end does nothing, so the count and its sound start once per
    // enable.
    if (barStarted) return;
    barStarted = true;
    if (HoldsLastWeapon())
        UIUtils::DisplayButton(BTN_next);
    else
        PlayLoadingBarAnimation();
}

void Screen_RewardLoading::PlayLoadingBarAnimation() {
    // The start comes from the bar itself, which ResetScreen set to the stored share, and the
    // target may exceed 100. Count and bar are both linear over loadingTweenDuration, so going
    // from 0.3 to 0.5 both stand at 40% halfway; a change to one's easing or duration needs the
    // same in the other.
    countFrom = IMG_loadingBar->FillAmount() * 100.0f;
    countTo = currentLoadingPercent * 100.0f;
    countElapsed = 0.0f;
    StartRoutine([this](float dt) { return StepPercentCount(dt); }, eng::Clock::Game);
    eng::AudioService::Of(GetWorld()).PlayOneShot("bar_fill", 0.8f);

    eng::Image* bar = IMG_loadingBar;
    eng::tweens::Float(
        bar->GetObject(), [bar] { return bar->FillAmount(); }, [bar](float f) { bar->SetFillAmount(f); },
        currentLoadingPercent, loadingTweenDuration)
        .SetEase(eng::EaseType::Linear);
    eng::tweens::Scale(TXT_loadingBar->GetObject(), txtEndScale, barShakeDuration)
        .SetLoops(barShakeLoopCount, eng::LoopType::Yoyo);
}

bool Screen_RewardLoading::StepPercentCount(float dt) {
    countElapsed += dt;
    float progress = loadingTweenDuration > 0 ? std::min(1.0f, countElapsed / loadingTweenDuration) : 1.0f;
    TXT_loadingBar->SetText(PercentText(countFrom + (countTo - countFrom) * progress));
    if (countElapsed <= loadingTweenDuration) return true;
    OnLoadingBarAnimationEnd();
    return false;
}

// The new share reaches the save only here, so leaving the screen during the count keeps the old
// one. A full bar starts again from zero and drops the surplus: 0.9 plus 0.2 stores 0, not 0.1.
void Screen_RewardLoading::OnLoadingBarAnimationEnd() {
    SaveManager::currentSave().currentRewardLoadingPercent = currentLoadingPercent;
    if (currentLoadingPercent >= 1.0f) {
        SaveManager::currentSave().currentRewardLoadingPercent = 0.0f;
        // The hand-over waits half a second, while SaveGame below runs at once, so the emptied bar
        // is saved before the manager moves on.
        WaitToExecute([] { Tarvo::UIManager_Tarvo::OfScreens().ScreenRewardLoading_NotifyLoadindEnd(); },
                      0.5f);
    } else {
        UIUtils::DisplayButton(BTN_next);
    }
    SaveManager::SaveGame();
}

void Screen_RewardLoading::BTN_next_OnClick() {
    // One reload is enough; a second lift before it happens asks for nothing more.
    if (nextClicked) return;
    nextClicked = true;
    Tarvo::UIManager_Tarvo::OfScreens().ScreenRewardLoading_NotifyClickNext();
}

}  // namespace Brantik

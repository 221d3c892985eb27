#pragma once
// After a won floor: the score won and a bar towards the next weapon of the progression. Each won
// floor adds a share of the bar; the bar fills from the saved progress when the Intro ends, the
// progress is saved, and a full bar hands over to the weapon-won screen. With the last weapon in
// hand there is nothing to fill, and only Next is offered.

#include "kit/ui/Screen.h"
#include "platform/core/Component.h"

namespace eng {
class Image;
class Object;
class Text;
}  // namespace eng
namespace Tarvo {
class WeaponSettings;
}

namespace Brantik {

class UIButton;

class Screen_RewardLoading : public Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_RewardLoading>& t);

    void Display() override;
    void OnEnable() override;
    void OnDisable() override;

    // Wired to the end of the panel's Intro: fills the bar, or offers Next with the last weapon.
    void NotifyIntroAnimationEnd();

    // The progress after this floor, a fraction of the bar (may pass 1 for a bar that overflows).
    float CurrentLoadingPercent() const { return currentLoadingPercent; }
    Tarvo::WeaponSettings* CurrentPlayerWeapon() const { return currentPlayerWeapon; }
    Tarvo::WeaponSettings* NextPlayerWeapon() const { return nextPlayerWeapon; }

    eng::Image* IMG_loadingBar = nullptr;
    eng::Image* IMG_loadingBarBG = nullptr;
    eng::Text* TXT_loadingBar = nullptr;
    UIButton* BTN_next = nullptr;
    eng::Text* TXT_currency = nullptr;
    eng::Object* weaponContainer = nullptr;
    eng::Object* TXT_nextReward = nullptr;
    eng::Text* TXT_level = nullptr;
    float loadingPercentWonEachGame = 0.25f;  // fraction of the bar
    float loadingTweenDuration = 0.3f;        // seconds, game time
    float barShakeDuration = 0.1f;            // seconds of one half-pulse, game time
    int barShakeLoopCount = 4;
    float txtEndScale = 1.3f;
    bool d_customLoadingPercent = false;
    float d_customLoadingPercentAmount = 0.75f;

protected:
    void ResetScreen() override;

private:
    bool HoldsLastWeapon() const;
    void PlayLoadingBarAnimation();
    bool StepPercentCount(float dt);
    void OnLoadingBarAnimationEnd();
    void BTN_next_OnClick();

    float currentLoadingPercent = 0.0f;
    Tarvo::WeaponSettings* currentPlayerWeapon = nullptr;
    Tarvo::WeaponSettings* nextPlayerWeapon = nullptr;

    // An Intro with nothing to play ends inside the enable hook, before Display has filled the
    // screen; its end is then taken once the screen is filled.
    bool filled = false;
    bool introEnded = false;
    // One bar animation and one Next per showing, however often the hooks fire.
    bool barStarted = false;
    bool nextClicked = false;
    float countFrom = 0.0f, countTo = 0.0f, countElapsed = 0.0f;
};

}  // namespace Brantik

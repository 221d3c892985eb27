/*
 * Dresses the panel with the weapon manager's next weapon and passes the claim on to the screen
 * manager. Display only reads the weapon and sets the look; it changes no progress. OnEnable
 * rearms the claim and starts listening to the button, and OnDisable stops listening, so a click
 * counts only while the screen is enabled.
 */
#include "flow/screens/Screen_RewardWon.h"

#include <cstddef>

#include "flow/UIManager_Tarvo.h"
#include "gameplay/combat/WeaponManager.h"
#include "gameplay/combat/WeaponSettings.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Screen_RewardWon::Describe(eng::TypeBuilder<Screen_RewardWon>& t) {
    t.Base<Screen>()
        .Field("BTN_claim", &Screen_RewardWon::BTN_claim)
        .Required()
        .Field("IMG_weaponWon", &Screen_RewardWon::IMG_weaponWon)
        .Required()
        .Field("starsContainer", &Screen_RewardWon::starsContainer)
        .Required();
}

void Screen_RewardWon::OnEnable() {
    Screen::OnEnable();
    claimed = false;
    BTN_claim->OnClick.Add(this, &Screen_RewardWon::BTN_claim_OnClick);
}

void Screen_RewardWon::OnDisable() {
    Screen::OnDisable();
    BTN_claim->OnClick.Remove(this, &Screen_RewardWon::BTN_claim_OnClick);
}

void Screen_RewardWon::Display() {
    Screen::Display();
    Tarvo::WeaponManager* weapons = Tarvo::WeaponManager::Instance();
    ENG_ASSERT(weapons, "the reward screens run beside the game scene's weapon manager");
    Tarvo::WeaponSettings* won = weapons->NextPlayerWeapon();
    // Nothing to win (only a screen forced for debugging): the authored look stays.
    if (!won) return;
    IMG_weaponWon->SetPicture(won->filledImage);
    const auto& stars = starsContainer->Children();
    // With five children and a power of 3, indices 3 and 4 are hidden and 0 to 2 are left as they
    // were. A power of 0 hides them all.
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (static_cast<int>(i) >= won->power) stars[i]->SetActive(false);
}

void Screen_RewardWon::BTN_claim_OnClick() {
    if (claimed) return;
    // Set before the call, so a click raised while the manager is still handling this one is
    // already refused.
    claimed = true;
    Tarvo::UIManager_Tarvo::OfScreens().ScreenRewardWon_NotifyClickClaim();
}

}  // namespace Brantik

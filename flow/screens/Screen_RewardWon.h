#pragma once
// The weapon won by a full bar: its picture, one star per point of power, and Claim, which moves
// the save to that weapon and goes on to the next floor.

#include "kit/ui/Screen.h"

namespace eng {
class Image;
class Object;
}  // namespace eng

namespace Brantik {

class UIButton;

class Screen_RewardWon : public Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_RewardWon>& t);

    void Display() override;
    void OnEnable() override;
    void OnDisable() override;

    UIButton* BTN_claim = nullptr;
    eng::Image* IMG_weaponWon = nullptr;
    // Its children are the star pictures, in order.
    eng::Object* starsContainer = nullptr;

private:
    void BTN_claim_OnClick();

    // A second lift before the reload must not claim the weapon after this one as well.
    bool claimed = false;
};

}  // namespace Brantik

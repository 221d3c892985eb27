#pragma once
// The short screen before the chest room: the level just completed, the coins, and the way in.

#include "kit/ui/Screen.h"

namespace eng {
class Text;
}

namespace Brantik {

class UIButton;

class Screen_LevelCompleted_ChestRoom : public Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_LevelCompleted_ChestRoom>& t);

    void Display() override;
    void OnEnable() override;
    void OnDisable() override;

    UIButton* BTN_chestRoom = nullptr;
    eng::Text* TXT_currency = nullptr;
    eng::Text* TXT_level = nullptr;

private:
    void BTN_chestRoom_OnClick();
};

}  // namespace Brantik

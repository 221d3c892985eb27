#pragma once
// A plain completion screen: the floor just completed, the coins won and the total, and Continue.

#include "kit/ui/Screen.h"

namespace eng {
class Text;
}

namespace Brantik {

class UIButton;

class Screen_SimpleLevelCompleted : public Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_SimpleLevelCompleted>& t);

    void Display() override;
    void OnEnable() override;
    void OnDisable() override;

    UIButton* btn_continue = nullptr;
    eng::Text* txt_level = nullptr;
    eng::Text* txt_totalCurrency = nullptr;
    eng::Text* txt_levelCurrency = nullptr;

private:
    void Btn_continue_OnClick();
};

}  // namespace Brantik

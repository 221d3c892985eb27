#pragma once
// Shown when the level is lost: the reason and a Try-again button that replays the same floor.

#include <string>

#include "kit/ui/Screen.h"

namespace eng {
class Text;
}

namespace Brantik {

class UIButton;

class Screen_LevelFailed : public Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_LevelFailed>& t);

    const std::string& CurrentLoseMessage() const { return currentLoseMessage; }
    // Set before the screen is shown: the enable hook writes it.
    void SetCurrentLoseMessage(std::string message) { currentLoseMessage = std::move(message); }

    void OnEnable() override;
    void OnDisable() override;

    UIButton* BTN_tryAgain = nullptr;
    eng::Text* TXT_loseMessage = nullptr;

private:
    void BTN_tryAgain_OnClick();

    std::string currentLoseMessage = "YOU LOSE";
};

}  // namespace Brantik

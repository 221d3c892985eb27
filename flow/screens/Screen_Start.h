#pragma once
// The first screen of a play cycle: the floor about to be played, the coin count and a pulsing
// invitation. The first tap anywhere starts the game; the in-game display follows its Outro.

#include "kit/ui/Screen.h"

namespace eng {
class Text;
}

namespace Brantik {

class Screen_Start : public Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_Start>& t);

    // Shows the panel and takes one new tap.
    void Display() override;
    void OnUpdate() override;

    bool HasAlreadyClicked() const { return hasAlreadyClicked; }

    eng::Text* TXT_level = nullptr;
    eng::Text* TXT_currency = nullptr;
    eng::Text* txt_tapToStart = nullptr;

protected:
    void ResetScreen() override;

private:
    void TapToStart();

    bool hasAlreadyClicked = false;
};

}  // namespace Brantik

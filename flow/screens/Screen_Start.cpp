/*
 * Waits for one press anywhere and turns it into two notices to the screen manager: the tap at
 * once, and the end of the Outro later. Display refreshes the texts and rearms the tap, and
 * OnUpdate watches the pointer each frame.
 */
#include "flow/screens/Screen_Start.h"

#include <string>

#include "flow/UIManager_Tarvo.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIUtils.h"
#include "platform/canvas/Graphic.h"
#include "platform/canvas/UIAnimation.h"
#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Screen_Start::Describe(eng::TypeBuilder<Screen_Start>& t) {
    t.Base<Screen>()
        .Field("TXT_level", &Screen_Start::TXT_level)
        .Required()
        .Field("TXT_currency", &Screen_Start::TXT_currency)
        .Required()
        .Field("txt_tapToStart", &Screen_Start::txt_tapToStart)
        .Required();
}

void Screen_Start::Display() {
    Screen::Display();
    ResetScreen();
    hasAlreadyClicked = false;
    // Real time: the invitation keeps pulsing while the game is paused.
    UIUtils::BumpText(txt_tapToStart, 0.1f, 1.0f, -1);
}

// The saved level is the floor about to be played, so it is shown without the minus one of the
// completion screen.
void Screen_Start::ResetScreen() {
    TXT_level->SetText("FLOOR " + std::to_string(SaveManager::currentSave().level));
    TXT_currency->SetText(std::to_string(SaveManager::currentSave().currencyCount));
}

void Screen_Start::OnUpdate() {
    // The pointer's down edge is one per frame, however many fingers landed in it.
    if (eng::Input::PointerDown() && !hasAlreadyClicked) {
        // Set first, because OnUpdate may go on running during the Outro and a second press must
        // not start it again.
        hasAlreadyClicked = true;
        TapToStart();
    }
}

void Screen_Start::TapToStart() {
    Tarvo::UIManager_Tarvo::OfScreens().ScreenStart_NotifyTapToStart();
    // It captures nothing, so it does not depend on this screen still existing when the Outro
    // ends. Without an animator it runs at once, still after the tap notice.
    auto outroEnd = [] { Tarvo::UIManager_Tarvo::OfScreens().ScreenStart_NotifyOutroEnd(); };
    if (uiAnimator)
        uiAnimator->Play(eng::UIAnimationKind::Outro, outroEnd);
    else
        outroEnd();
}

}  // namespace Brantik

/*
 * Shows the stored lose message and passes a click on the try-again button to the UI manager,
 * listening only while enabled.
 */
#include "flow/screens/Screen_LevelFailed.h"

#include "flow/UIManager_Tarvo.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Screen_LevelFailed::Describe(eng::TypeBuilder<Screen_LevelFailed>& t) {
    t.Base<Screen>()
        .Field("BTN_tryAgain", &Screen_LevelFailed::BTN_tryAgain)
        .Required()
        .Field("TXT_loseMessage", &Screen_LevelFailed::TXT_loseMessage)
        .Required()
        .Field("CurrentLoseMessage", &Screen_LevelFailed::currentLoseMessage);
}

void Screen_LevelFailed::OnEnable() {
    Screen::OnEnable();
    BTN_tryAgain->OnClick.Add(this, &Screen_LevelFailed::BTN_tryAgain_OnClick);
    // The label is written only here, so a message set while the screen is already enabled does
    // not appear until the next enable.
    TXT_loseMessage->SetText(currentLoseMessage);
}

void Screen_LevelFailed::OnDisable() {
    Screen::OnDisable();
    BTN_tryAgain->OnClick.Remove(this, &Screen_LevelFailed::BTN_tryAgain_OnClick);
}

void Screen_LevelFailed::BTN_tryAgain_OnClick() {
    Tarvo::UIManager_Tarvo::OfScreens().ScreenLevelFailed_NotifyTryAgain();
}

}  // namespace Brantik

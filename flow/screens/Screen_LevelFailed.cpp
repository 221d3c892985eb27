#include "flow/screens/Screen_LevelFailed.h"

#include "flow/UIManager_Tarvo.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Screen_LevelFailed::Describe(eng::TypeBuilder<Screen_LevelFailed>& t) {
    t.Base<Screen>()
        .Field("BTN_tryAgain", &Screen_LevelFailed::BTN_tryAgain)
        .Field("TXT_loseMessage", &Screen_LevelFailed::TXT_loseMessage)
        .Field("CurrentLoseMessage", &Screen_LevelFailed::currentLoseMessage);
}

void Screen_LevelFailed::OnEnable() {
    Screen::OnEnable();
    if (BTN_tryAgain) BTN_tryAgain->OnClick.Add(this, &Screen_LevelFailed::BTN_tryAgain_OnClick);
    if (TXT_loseMessage) TXT_loseMessage->SetText(currentLoseMessage);
}

void Screen_LevelFailed::OnDisable() {
    Screen::OnDisable();
    if (BTN_tryAgain) BTN_tryAgain->OnClick.Remove(this, &Screen_LevelFailed::BTN_tryAgain_OnClick);
}

void Screen_LevelFailed::BTN_tryAgain_OnClick() {
    if (Tarvo::UIManager_Tarvo* manager = Tarvo::UIManager_Tarvo::Instance())
        manager->ScreenLevelFailed_NotifyTryAgain();
}

}  // namespace Brantik

#include "flow/screens/Screen_SimpleLevelCompleted.h"

#include <string>

#include "flow/UIManager_Tarvo.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Screen_SimpleLevelCompleted::Describe(eng::TypeBuilder<Screen_SimpleLevelCompleted>& t) {
    t.Base<Screen>()
        .Field("btn_continue", &Screen_SimpleLevelCompleted::btn_continue)
        .Field("txt_level", &Screen_SimpleLevelCompleted::txt_level)
        .Field("txt_totalCurrency", &Screen_SimpleLevelCompleted::txt_totalCurrency)
        .Field("txt_levelCurrency", &Screen_SimpleLevelCompleted::txt_levelCurrency);
}

void Screen_SimpleLevelCompleted::OnEnable() {
    Screen::OnEnable();
    if (btn_continue) btn_continue->OnClick.Add(this, &Screen_SimpleLevelCompleted::Btn_continue_OnClick);
}

void Screen_SimpleLevelCompleted::OnDisable() {
    Screen::OnDisable();
    if (btn_continue) btn_continue->OnClick.Remove(this, &Screen_SimpleLevelCompleted::Btn_continue_OnClick);
}

void Screen_SimpleLevelCompleted::Display() {
    Screen::Display();
    // The win has already moved the saved level on: the floor just completed is the one before.
    if (txt_level) txt_level->SetText("FLOOR " + std::to_string(SaveManager::currentSave.level - 1));
    Tarvo::UIManager_Tarvo* manager = Tarvo::UIManager_Tarvo::Instance();
    if (txt_levelCurrency)
        txt_levelCurrency->SetText(std::to_string(manager ? manager->LevelCurrencyWon() : 0));
    if (txt_totalCurrency) txt_totalCurrency->SetText(std::to_string(SaveManager::currentSave.currencyCount));
}

void Screen_SimpleLevelCompleted::Btn_continue_OnClick() {
    if (Tarvo::UIManager_Tarvo* manager = Tarvo::UIManager_Tarvo::Instance())
        manager->ScreenSimpleLevelCompleted_NotifyClickContinue();
}

}  // namespace Brantik

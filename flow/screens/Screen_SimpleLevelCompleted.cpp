/*
 * Writes the finished floor, its coins and the coin total as text, and hands Continue to the
 * screen manager. The values are read afresh at each Display and not followed afterwards, so the
 * win has to be recorded before the screen is shown. What comes after Continue is decided by the
 * manager, not here.
 */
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
        .Required()
        .Field("txt_level", &Screen_SimpleLevelCompleted::txt_level)
        .Required()
        .Field("txt_totalCurrency", &Screen_SimpleLevelCompleted::txt_totalCurrency)
        .Required()
        .Field("txt_levelCurrency", &Screen_SimpleLevelCompleted::txt_levelCurrency)
        .Required();
}

void Screen_SimpleLevelCompleted::OnEnable() {
    Screen::OnEnable();
    // OnDisable removes this same object and method pair, so showing the screen again does not
    // stack a second handler.
    btn_continue->OnClick.Add(this, &Screen_SimpleLevelCompleted::Btn_continue_OnClick);
}

void Screen_SimpleLevelCompleted::OnDisable() {
    Screen::OnDisable();
    btn_continue->OnClick.Remove(this, &Screen_SimpleLevelCompleted::Btn_continue_OnClick);
}

// With a saved level of 8 the title reads FLOOR 7.
void Screen_SimpleLevelCompleted::Display() {
    Screen::Display();
    // The win has already moved the saved level on: the floor just completed is the one before.
    txt_level->SetText("FLOOR " + std::to_string(SaveManager::currentSave().level - 1));
    // This floor's coins come from the screen manager and the total from the save; no sum is made
    // here.
    txt_levelCurrency->SetText(std::to_string(Tarvo::UIManager_Tarvo::OfScreens().LevelCurrencyWon()));
    txt_totalCurrency->SetText(std::to_string(SaveManager::currentSave().currencyCount));
}

void Screen_SimpleLevelCompleted::Btn_continue_OnClick() {
    Tarvo::UIManager_Tarvo::OfScreens().ScreenSimpleLevelCompleted_NotifyClickContinue();
}

}  // namespace Brantik

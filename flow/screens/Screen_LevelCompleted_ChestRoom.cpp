/*
 * Fills in the level and coin texts from the save when displayed, then waits for its one button.
 * The click listener lives only between OnEnable and OnDisable, and a click passes control to the
 * UI manager, which decides what follows.
 */
#include "flow/screens/Screen_LevelCompleted_ChestRoom.h"

#include <string>

#include "flow/UIManager_Tarvo.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Screen_LevelCompleted_ChestRoom::Describe(eng::TypeBuilder<Screen_LevelCompleted_ChestRoom>& t) {
    t.Base<Screen>()
        .Field("BTN_chestRoom", &Screen_LevelCompleted_ChestRoom::BTN_chestRoom)
        .Required()
        .Field("TXT_currency", &Screen_LevelCompleted_ChestRoom::TXT_currency)
        .Required()
        .Field("TXT_level", &Screen_LevelCompleted_ChestRoom::TXT_level)
        .Required();
}

void Screen_LevelCompleted_ChestRoom::OnEnable() {
    Screen::OnEnable();
    BTN_chestRoom->OnClick.Add(this, &Screen_LevelCompleted_ChestRoom::BTN_chestRoom_OnClick);
}

void Screen_LevelCompleted_ChestRoom::OnDisable() {
    Screen::OnDisable();
    // Must name the same object and method as the Add in OnEnable; otherwise the listener would
    // stay behind and a later enable would add a second one, notifying the manager twice for one
    // click.
    BTN_chestRoom->OnClick.Remove(this, &Screen_LevelCompleted_ChestRoom::BTN_chestRoom_OnClick);
}

void Screen_LevelCompleted_ChestRoom::Display() {
    Screen::Display();
    // The win has already moved the saved level on: the level just completed is the one before.
    TXT_level->SetText("LEVEL " + std::to_string(SaveManager::currentSave().level - 1));
    TXT_currency->SetText(std::to_string(SaveManager::currentSave().currencyCount));
}

void Screen_LevelCompleted_ChestRoom::BTN_chestRoom_OnClick() {
    Tarvo::UIManager_Tarvo::OfScreens().ScreenLevelCompletedChestRoom_NotifyOutroEnd();
}

}  // namespace Brantik

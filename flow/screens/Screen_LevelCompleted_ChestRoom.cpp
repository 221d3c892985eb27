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
        .Field("TXT_currency", &Screen_LevelCompleted_ChestRoom::TXT_currency)
        .Field("TXT_level", &Screen_LevelCompleted_ChestRoom::TXT_level);
}

void Screen_LevelCompleted_ChestRoom::OnEnable() {
    Screen::OnEnable();
    if (BTN_chestRoom)
        BTN_chestRoom->OnClick.Add(this, &Screen_LevelCompleted_ChestRoom::BTN_chestRoom_OnClick);
}

void Screen_LevelCompleted_ChestRoom::OnDisable() {
    Screen::OnDisable();
    if (BTN_chestRoom)
        BTN_chestRoom->OnClick.Remove(this, &Screen_LevelCompleted_ChestRoom::BTN_chestRoom_OnClick);
}

void Screen_LevelCompleted_ChestRoom::Display() {
    Screen::Display();
    // The win has already moved the saved level on: the level just completed is the one before.
    if (TXT_level) TXT_level->SetText("LEVEL " + std::to_string(SaveManager::currentSave.level - 1));
    if (TXT_currency) TXT_currency->SetText(std::to_string(SaveManager::currentSave.currencyCount));
}

void Screen_LevelCompleted_ChestRoom::BTN_chestRoom_OnClick() {
    if (Tarvo::UIManager_Tarvo* manager = Tarvo::UIManager_Tarvo::Instance())
        manager->ScreenLevelCompletedChestRoom_NotifyOutroEnd();
}

}  // namespace Brantik

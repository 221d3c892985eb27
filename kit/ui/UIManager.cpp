#include "kit/ui/UIManager.h"

#include "kit/GameManager.h"
#include "kit/SaveManager.h"
#include "kit/ui/Screen.h"

namespace Brantik {

void UIManager::OnFirstFrame() {
    gameManager = GameManager::Current();
}

void UIManager::InitUI() {
    if (SaveManager::currentSave.keyCount >= maxKeyCount) SaveManager::currentSave.keyCount = 0;
}

void UIManager::HideAllScreens() {
    // Hiding may destroy nothing, but a screen's disable hook could show another; walk a copy.
    std::vector<Screen*> screens = Screen::List();
    for (Screen* s : screens) s->Hide();
}

void UIManager::DisplayScreen(Screen* screen) {
    HideAllScreens();
    if (screen) screen->Display();
}

}  // namespace Brantik

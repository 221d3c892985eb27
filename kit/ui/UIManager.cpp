#include "kit/ui/UIManager.h"

#include "kit/GameManager.h"
#include "kit/SaveManager.h"
#include "kit/ui/Screen.h"
#include "platform/core/TypeRegistry.h"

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
    if (screen) screen->Display();  // null hides every screen (a screen that content leaves out)
}

void UIManager::Describe(eng::TypeBuilder<UIManager>& t) {
    t.Field("_screenParent", &UIManager::_screenParent)
        .Field("nextScreenAfterPub", &UIManager::nextScreenAfterPub)
        .Field("MaxKeyCount", &UIManager::maxKeyCount);
}

}  // namespace Brantik

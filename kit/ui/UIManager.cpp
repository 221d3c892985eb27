#include "kit/ui/UIManager.h"

#include "kit/GameManager.h"
#include "kit/SaveManager.h"
#include "kit/ui/Screen.h"
#include "platform/core/Assert.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void UIManager::OnFirstFrame() {
    gameManager = GameManager::Current();
}

GameManager& UIManager::Game() const {
    ENG_ASSERT(gameManager, "the user interface runs beside the main scene's game manager");
    return *gameManager;
}

void UIManager::InitUI() {
    if (SaveManager::currentSave().keyCount >= maxKeyCount) SaveManager::currentSave().keyCount = 0;
}

void UIManager::HideAllScreens() {
    // Hiding may destroy nothing, but a screen's disable hook could show another; walk a copy, one
    // list a nesting level, kept with its room from one call to the next.
    static std::vector<Screen*> lists[4];
    static int depth = 0;
    if (depth >= 4) {
        std::vector<Screen*> screens = Screen::List();
        for (Screen* s : screens) s->Hide();
        return;
    }
    std::vector<Screen*>& screens = lists[depth++];
    if (screens.capacity() == 0) screens.reserve(32);
    screens.assign(Screen::List().begin(), Screen::List().end());
    for (Screen* s : screens) s->Hide();
    --depth;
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

#pragma once
// The kit's user-interface manager: shows one registered screen at a time.

#include "kit/ui/Screen.h"
#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Object;
}

namespace Brantik {

class GameManager;

class UIManager : public eng::Component {
public:
    int MaxKeyCount() const { return maxKeyCount; }
    void SetMaxKeyCount(int count) { maxKeyCount = count; }
    eng::Object* ScreenParent() const { return _screenParent; }
    GameManager* GetGameManager() const { return gameManager; }

    // A saved key count at or above MaxKeyCount becomes 0 (not written to the file).
    virtual void InitUI();
    virtual void GameManager_NotifyLevelFailed() {}

    void OnFirstFrame() override;

    static void Describe(eng::TypeBuilder<UIManager>& t);

    Screen* nextScreenAfterPub = nullptr;

protected:
    // Hides every registered screen, in the order they were created.
    virtual void HideAllScreens();
    // Hides every registered screen, then shows `screen` (again, if it was the one shown).
    virtual void DisplayScreen(Screen* screen);
    // The game manager taken on the first frame: the main scene that loads the user interface carries
    // it, so a screen's request never finds it missing.
    GameManager& Game() const;

    eng::Object* _screenParent = nullptr;
    GameManager* gameManager = nullptr;
    int maxKeyCount = 4;
};

}  // namespace Brantik

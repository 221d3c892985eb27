#pragma once
// Base of every component that hears the four lifecycle broadcasts (game start and end, level start
// and end). It registers with the game manager whenever it is enabled and leaves when disabled.

#include "platform/core/Callbacks.h"
#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Brantik {

class GameBehaviour : public eng::Component {
public:
    // Raised with the component whenever any GameBehaviour is enabled or disabled.
    static eng::CallbackList<GameBehaviour*> OnEnabling;
    static eng::CallbackList<GameBehaviour*> OnDisabling;

    void OnEnable() override;
    void OnDisable() override;

    // The single-component form of the manager's broadcasts, with the same guards.
    void NotifyGameStart();
    void NotifyGameEnd();
    void NotifyLevelStart();
    void NotifyLevelEnd();

    bool IsGameStarted() const { return isGameStarted; }
    bool IsGameEnded() const { return isGameEnded; }
    bool IsLevelStartedFlag() const { return isLevelStarted; }
    bool IsLevelEndedFlag() const { return isLevelEnded; }

    static void Describe(eng::TypeBuilder<GameBehaviour>&) {}

protected:
    // Do nothing here; derived classes call the base first.
    virtual void OnGameStart() {}
    virtual void OnGameEnd() {}
    virtual void OnLevelStart() {}
    virtual void OnLevelEnd() {}

    bool isGameStarted = false;
    bool isGameEnded = true;
    bool isLevelStarted = false;
    bool isLevelEnded = true;
};

}  // namespace Brantik

#pragma once
// The kit's game manager: the list of registered GameBehaviours, the five broadcasts with their
// once-only guards, the start through the user interface, the restart by reloading the main scene,
// the saves on application pause and quit, and the debug keys R (restart and save) and T (pause).
// The first outcome of a level stands: later wins or losses of the same load are ignored.

#include <string>
#include <vector>

#include "kit/GameBehaviour.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Brantik {

class UIManager;

class GameManager : public eng::Component {
public:
    // The live manager of the current play cycle (the game's own manager derives from this one).
    static GameManager* Current() { return current; }

    bool IsLevelStarted() const { return isLevelStartedState; }
    // A level ends once per load of the main scene: the first outcome (won or lost) stands and
    // every later report of either is ignored.
    bool LevelHasEnded() const { return levelEnded; }
    const std::vector<GameBehaviour*>& GameBehaviours() const { return gameBehaviours; }
    UIManager* UIManagerBase() const { return uiManagerBase; }

    // Sets the time scale to 1 and reloads the main scene in single mode.
    void RestartGame();

    // Entry points for the user interface and the level manager.
    virtual void UIManager_NotifyClickStartGame();
    virtual void UIManager_NotifyClickNextLevel();
    virtual void LevelManager_NotifyLevelFailed();
    // A failure with the message the player is shown ("TOO SLOW"); the kit has no message to show.
    virtual void LevelManager_NotifyLevelFailed(const std::string& loseMessage);
    virtual void LevelManager_NotifyLevelComplete();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    static void Describe(eng::TypeBuilder<GameManager>& t);

    std::string gameScene = "Game";

protected:
    virtual void InitGame();
    virtual void GameStart();
    virtual void GameEnd();
    virtual void LevelStart();
    virtual void LevelFailed();
    virtual void LevelSuccess();
    virtual void GameBehaviour_OnEnabling(GameBehaviour* entity);
    virtual void GameBehaviour_OnDisabling(GameBehaviour* entity);
    void SetIsLevelStarted(bool on) { isLevelStartedState = on; }
    // Marks the level as ended; false when it had already ended (the report is then to be ignored).
    bool ClaimLevelOutcome();

    std::vector<GameBehaviour*> gameBehaviours;
    UIManager* uiManagerBase = nullptr;
    bool isPaused = false;

private:
    // Broadcasts walk the list as it was when they began: a component disabled by a callback still
    // hears this broadcast once, and is gone from the next one.
    template <typename Fn>
    void Broadcast(Fn&& notify);

    // The lists that broadcasts walk, one a nesting level, with room made at load.
    static constexpr int kBroadcastDepths = 4;
    std::vector<GameBehaviour*> broadcastLists[kBroadcastDepths];
    int broadcastDepth = 0;

    bool isLevelStartedState = false;
    bool levelEnded = false;
    // Key R asked for a reload this frame; the new play cycle starts unpaused whatever else came.
    bool restartRequested = false;
    static inline GameManager* current = nullptr;
};

}  // namespace Brantik

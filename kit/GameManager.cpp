/*
 * Runs one play cycle for each load of the main scene. Components join and leave the list through
 * the enable and disable callbacks, and the first frame either hands over to the user interface or
 * starts the game directly. Starting broadcasts the game start and then the level start; the first
 * outcome reported broadcasts the level end, and a win also advances and saves the progress and
 * ends the game. A restart loads the scene again, which brings a new manager with fresh flags.
 */
#include "kit/GameManager.h"

#include <algorithm>

#include "kit/GameDataRepair.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/EventStream.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void GameManager::OnCreate() {
    current = this;
    gameBehaviours.reserve(64);
    for (auto& list : broadcastLists) list.reserve(64);
    // Only components enabled from here on reach the list; nothing here looks for those enabled
    // earlier.
    GameBehaviour::OnEnabling.Add(this, &GameManager::GameBehaviour_OnEnabling);
    GameBehaviour::OnDisabling.Add(this, &GameManager::GameBehaviour_OnDisabling);
}

void GameManager::OnDestroy() {
    GameBehaviour::OnEnabling.Remove(this, &GameManager::GameBehaviour_OnEnabling);
    GameBehaviour::OnDisabling.Remove(this, &GameManager::GameBehaviour_OnDisabling);
    // The next scene's manager may already have put itself here, and its pointer must not be
    // cleared by the old one.
    if (current == this) current = nullptr;
}

void GameManager::OnFirstFrame() {
    uiManagerBase = GetWorld().FindObjectOfType<UIManager>();
    InitGame();
}

void GameManager::InitGame() {
    if (uiManagerBase)
        uiManagerBase->InitUI();
    else
        GameStart();
}

void GameManager::OnUpdate() {
    if (eng::Input::KeyDown(eng::Key::R)) {
        // A designer's restart: edited floors, templates, assets and materials are read again.
        if (eng::ContentLibrary* content = GetWorld().Content()) content->ReloadFromDisk();
        RestartGame();
        SaveManager::SaveGame();
    }
    // A pause asked for in the frame of a restart would carry into the new play cycle, whose
    // manager does not know it is paused.
    if (eng::Input::KeyDown(eng::Key::T) && !restartRequested) {
        isPaused = !isPaused;
        eng::Time::SetPaused(isPaused);
    }
}

void GameManager::OnApplicationPause(bool) {
    // The argument is ignored, so pausing and resuming both save, except during the first second
    // after a scene load.
    if (eng::Time::TimeSinceSceneLoad() > 1.0) SaveManager::SaveGame();
}

void GameManager::OnApplicationQuit() {
    SaveManager::SaveGame();
}

void GameManager::GameBehaviour_OnEnabling(GameBehaviour* entity) {
    // An entry is added once, so a component announced twice still gets each broadcast a single
    // time.
    if (std::find(gameBehaviours.begin(), gameBehaviours.end(), entity) == gameBehaviours.end())
        gameBehaviours.push_back(entity);
}

void GameManager::GameBehaviour_OnDisabling(GameBehaviour* entity) {
    std::erase(gameBehaviours, entity);
}

template <typename Fn>
void GameManager::Broadcast(Fn&& notify) {
    // A callback may start another broadcast, so each nesting depth has its own list and an inner
    // one cannot overwrite the list an outer one is walking. Depths 0 to 3 reuse the reserved
    // lists; a fifth nested broadcast makes a local copy. A component enabled during a broadcast
    // is not in the copy and misses it.
    if (broadcastDepth >= kBroadcastDepths) {
        std::vector<GameBehaviour*> snapshot = gameBehaviours;
        for (GameBehaviour* b : snapshot) notify(*b);
        return;
    }
    std::vector<GameBehaviour*>& snapshot = broadcastLists[broadcastDepth++];
    snapshot.assign(gameBehaviours.begin(), gameBehaviours.end());
    for (GameBehaviour* b : snapshot) notify(*b);
    --broadcastDepth;
}

void GameManager::GameStart() {
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("game_start");
    Broadcast([](GameBehaviour& b) { b.NotifyGameStart(); });
    LevelStart();
}

void GameManager::GameEnd() {
    Broadcast([](GameBehaviour& b) { b.NotifyGameEnd(); });
}

void GameManager::LevelStart() {
    // Set before the broadcast, so IsLevelStarted() is already true inside the level start hooks.
    isLevelStartedState = true;
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("level_start", {{"level", SaveManager::currentSave.level}});
    Broadcast([](GameBehaviour& b) { b.NotifyLevelStart(); });
}

bool GameManager::ClaimLevelOutcome() {
    if (levelEnded) return false;
    // Claimed before anything is broadcast, so a win reported from within a loss's level end hooks
    // is refused.
    levelEnded = true;
    return true;
}

// A loss leaves the level number alone, saves nothing and sends no game end, unlike a win.
void GameManager::LevelFailed() {
    if (!ClaimLevelOutcome()) return;
    isLevelStartedState = false;
    Broadcast([](GameBehaviour& b) { b.NotifyLevelEnd(); });
}

void GameManager::LevelSuccess() {
    if (!ClaimLevelOutcome()) return;
    isLevelStartedState = false;
    Broadcast([](GameBehaviour& b) { b.NotifyLevelEnd(); });
    // Raised after the broadcast: when level 4 is won, the level end hooks still read 4, and 5 is
    // what gets saved. The game end hooks run after the save, so changes they make to the record
    // are not in it.
    SaveManager::currentSave.level = SaturatingAdd(SaveManager::currentSave.level, 1);
    SaveManager::SaveGame();
    GameEnd();
}

void GameManager::RestartGame() {
    restartRequested = true;
    isPaused = false;
    eng::Time::SetPaused(false);
    eng::Time::SetTimeScale(1.0f);
    GetWorld().LoadScene(gameScene, eng::LoadMode::Single);
}

void GameManager::UIManager_NotifyClickStartGame() {
    GameStart();
}
void GameManager::UIManager_NotifyClickNextLevel() {
    RestartGame();
}
void GameManager::LevelManager_NotifyLevelFailed() {
    LevelFailed();
}
// Forwards to the virtual overload without a message, so a derived class that overrides only that
// one receives both kinds of report.
void GameManager::LevelManager_NotifyLevelFailed(const std::string&) {
    LevelManager_NotifyLevelFailed();
}
void GameManager::LevelManager_NotifyLevelComplete() {
    LevelSuccess();
}

void GameManager::Describe(eng::TypeBuilder<GameManager>& t) {
    t.Field("gameScene", &GameManager::gameScene)
        .Method("RestartGame", &GameManager::RestartGame)
        .Method("UIManager_NotifyClickStartGame", &GameManager::UIManager_NotifyClickStartGame)
        .Method("UIManager_NotifyClickNextLevel", &GameManager::UIManager_NotifyClickNextLevel);
}

}  // namespace Brantik

/*
 * Runs the game's flow: it starts and ends levels, passes the news to the behaviours on its list,
 * and saves progress. GameBehaviour's enabling and disabling events keep that list current, and
 * Broadcast walks it. On the first frame control goes to the UI if there is one; its start click
 * comes back as GameStart, which leads on to LevelStart. A win raises the saved level, and the
 * next-level click reloads the game scene.
 */
#include "framework/GameManager.h"

#include <algorithm>

#include "framework/GameDataRepair.h"
#include "framework/SaveManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/EventStream.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "ui/UIManager.h"

namespace Brantik {

ENG_REGISTER_COMPONENT(GameManager, "GameManager");

void GameManager::OnCreate() {
    current = this;
    GameBehaviour::OnEnabling.Add(this, &GameManager::GameBehaviour_OnEnabling);
    GameBehaviour::OnDisabling.Add(this, &GameManager::GameBehaviour_OnDisabling);
}

void GameManager::OnDestroy() {
    GameBehaviour::OnEnabling.Remove(this, &GameManager::GameBehaviour_OnEnabling);
    GameBehaviour::OnDisabling.Remove(this, &GameManager::GameBehaviour_OnDisabling);
    // A newer manager may already have made itself current, so the pointer is cleared just when it
    // still names this one.
    if (current == this) current = nullptr;
}

void GameManager::OnFirstFrame() {
    uiManagerBase = GetWorld().FindObjectOfType<UIManager>();
    InitGame();
}

void GameManager::InitGame() {
    // With no UI there is no start click to wait for, so the game starts at once.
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
    if (eng::Input::KeyDown(eng::Key::T)) {
        isPaused = !isPaused;
        eng::Time::SetTimeScale(isPaused ? 0.0f : 1.0f);
    }
}

void GameManager::OnApplicationPause(bool) {
    if (eng::Time::TimeSinceSceneLoad() > 1.0) SaveManager::SaveGame();
}

void GameManager::OnApplicationQuit() {
    SaveManager::SaveGame();
}

void GameManager::GameBehaviour_OnEnabling(GameBehaviour* entity) {
    // A behaviour listed twice would get each notification twice.
    if (std::find(gameBehaviours.begin(), gameBehaviours.end(), entity) == gameBehaviours.end())
        gameBehaviours.push_back(entity);
}

void GameManager::GameBehaviour_OnDisabling(GameBehaviour* entity) {
    std::erase(gameBehaviours, entity);
}

template <typename Fn>
void GameManager::Broadcast(Fn&& notify) {
    // A notified behaviour may enable or disable others, which edits gameBehaviours; looping over
    // a copy keeps the iteration valid.
    std::vector<GameBehaviour*> snapshot = gameBehaviours;
    for (GameBehaviour* b : snapshot) notify(*b);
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
    isLevelStartedState = true;
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("level_start", {{"level", SaveManager::currentSave.level}});
    Broadcast([](GameBehaviour& b) { b.NotifyLevelStart(); });
}

void GameManager::LevelFailed() {
    isLevelStartedState = false;
    Broadcast([](GameBehaviour& b) { b.NotifyLevelEnd(); });
}

void GameManager::LevelSuccess() {
    isLevelStartedState = false;
    Broadcast([](GameBehaviour& b) { b.NotifyLevelEnd(); });
    // The level goes up before the save, so the next one is stored: winning level 4 stores 5.
    SaveManager::currentSave.level = SaturatingAdd(SaveManager::currentSave.level, 1);
    SaveManager::SaveGame();
    GameEnd();
}

void GameManager::RestartGame() {
    // A pause set with T would otherwise carry its time scale of 0 into the reloaded scene.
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
void GameManager::LevelManager_NotifyLevelComplete() {
    LevelSuccess();
}

}  // namespace Brantik

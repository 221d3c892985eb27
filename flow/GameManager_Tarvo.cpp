#include "flow/GameManager_Tarvo.h"

#include <algorithm>
#include <vector>

#include "flow/UIManager_Tarvo.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/TapFastSequence.h"
#include "gameplay/combat/TauntSequence.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "gameplay/player/Character_EndLevelSequence.h"
#include "kit/GameDataRepair.h"
#include "kit/SaveManager.h"
#include "platform/core/EventStream.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/FeedbackPlayer.h"

namespace Tarvo {

void GameManager_Tarvo::Describe(eng::TypeBuilder<GameManager_Tarvo>& t) {
    t.Base<Brantik::GameManager>()
        .Field("mmSlowmo", &GameManager_Tarvo::mmSlowmo)
        .Required()
        .Field("mmEndSlowmo", &GameManager_Tarvo::mmEndSlowmo)
        .Required()
        .Field("mmResetTimeScale", &GameManager_Tarvo::mmResetTimeScale)
        .Required()
        .Field("tauntSequence", &GameManager_Tarvo::tauntSequence)
        .Required()
        .Field("tapFastSequence", &GameManager_Tarvo::tapFastSequence)
        .Required()
        .Field("delayToDisplayScreenRewardLoading", &GameManager_Tarvo::delayToDisplayScreenRewardLoading)
        .Field("keyEveryFloors", &GameManager_Tarvo::keyEveryFloors);
}

void GameManager_Tarvo::OnCreate() {
    GameManager::OnCreate();
    eng::WorldInstance<GameManager_Tarvo>::Claim(GetWorld(), this);
    feedbackScratch.reserve(256);
    // From creation on, so the score is added before the display (subscribed on its first frame)
    // pops the points.
    Enemy::OnKillScored().Add(this, &GameManager_Tarvo::Enemy_OnKillScored);
    Character_EndLevelSequence::OnFinishStarted.Add(this, &GameManager_Tarvo::EndLevelSequence_NotifyStart);
}

void GameManager_Tarvo::OnDestroy() {
    GameManager::OnDestroy();
    Enemy::OnKillScored().Remove(this, &GameManager_Tarvo::Enemy_OnKillScored);
    Character_EndLevelSequence::OnFinishStarted.Remove(this,
                                                       &GameManager_Tarvo::EndLevelSequence_NotifyStart);
    // The main character may have gone first.
    if (MainCharacter* watched = watchedCharacter.Get())
        watched->OnDeathInstance.Remove(this, &GameManager_Tarvo::Maincharacter_OnDeath);
    watchedCharacter.Reset();
    eng::WorldInstance<GameManager_Tarvo>::Release(GetWorld(), this);
}

void GameManager_Tarvo::OnFirstFrame() {
    GameManager::OnFirstFrame();
    // Without a start screen the kit has already started the level (and stopped the taunt); starting
    // the taunt now would leave its camera live for the whole level.
    if (!IsLevelStarted()) tauntSequence->StartSequence();
    MainCharacter* mc = MainCharacter::Instance();
    watchedCharacter = mc;
    if (mc) mc->OnDeathInstance.Add(this, &GameManager_Tarvo::Maincharacter_OnDeath);
}

void GameManager_Tarvo::Maincharacter_OnDeath() {
    mmEndSlowmo->Stop();
    mmSlowmo->Stop();
    mmResetTimeScale->Play();
}

void GameManager_Tarvo::EndSlowMotion() {
    // Whatever slowed the game (a fight, an enemy's shot) is over with the level: the finish and the
    // screens that follow run at normal speed.
    std::vector<eng::FeedbackPlayer*>& players = feedbackScratch;
    players.clear();
    GetWorld().FindObjectsOfType(players);
    for (eng::FeedbackPlayer* player : players)
        if (player->IsPlaying() && player->ChangesTimeScale()) player->Stop();
    eng::Time::SetTimeScale(1.0f);
}

void GameManager_Tarvo::OnUpdate() {
    GameManager::OnUpdate();
    if (IsLevelStarted() && eng::Input::KeyDown(eng::Key::E)) {
        if (LevelManager_Tarvo* lm = LevelManager_Tarvo::Instance())
            lm->NotifyLevelComplete();
        else
            eng::Log::Warning("level", "key E: no level manager in the loaded level");
    }
    eng::Time::SetFixedDeltaTime(0.02f * eng::Time::TimeScale());
}

void GameManager_Tarvo::AddScore(int scoreBonus) {
    score += scoreBonus;
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("score", {{"score", score}, {"bonus", scoreBonus}});
    if (UIManager_Tarvo* ui = UIManager_Tarvo::Instance()) ui->UpdateScore(score);
}

void GameManager_Tarvo::Enemy_OnKillScored(Enemy*, int points) {
    AddScore(points);
}

void GameManager_Tarvo::RegisterEndLevelScore() {
    int& coins = Brantik::SaveManager::currentSave().currencyCount;
    coins = Brantik::SaturatingAdd(coins, score);
}

void GameManager_Tarvo::LevelStart() {
    GameManager::LevelStart();
    StartTapFastSequence();
}

void GameManager_Tarvo::StartTapFastSequence() {
    tauntSequence->StopSequence();
    tapFastSequence->StartSequence();
}

void GameManager_Tarvo::EndLevelSequence_NotifyStart() {
    if (UIManager_Tarvo* ui = UIManager_Tarvo::Instance()) ui->HideScore();
}

void GameManager_Tarvo::ReportLevelEnd(bool won, int level, const std::string& message) {
    if (!eng::EventStream::Enabled()) return;
    if (won)
        eng::EventStream::Emit("level_end", {{"won", won}, {"level", level}, {"score", score}});
    else
        eng::EventStream::Emit("level_end",
                               {{"won", won}, {"level", level}, {"score", score}, {"message", message}});
}

void GameManager_Tarvo::LevelManager_NotifyLevelComplete() {
    // The first outcome stands: a second win must not bank the score again, nor a win follow a loss.
    if (LevelHasEnded()) return;
    RegisterEndLevelScore();
    bool wasRunning = IsLevelStarted();
    int level = Brantik::SaveManager::currentSave().level;
    // Before the kit's win saves, so the key is in the same save as the next level.
    bool keyEarned = wasRunning && AwardKey(level);
    GameManager::LevelManager_NotifyLevelComplete();
    EndSlowMotion();
    if (wasRunning) {
        ReportLevelEnd(true, level, "");
        eng::AudioService& audio = eng::AudioService::Of(GetWorld());
        audio.PlayMusic("", 0);
        audio.PlayOneShot("win");
    }
    WaitToExecute(
        [this, keyEarned] {
            if (UIManager_Tarvo* ui = UIManager_Tarvo::Instance()) {
                ui->GameManager_NotifyLevelComplete(score, keyEarned);
                return;
            }
            // The reward screens come with the user interface; without it the hand-over is skipped.
            if (!warnedNoUiManager) {
                warnedNoUiManager = true;
                eng::Log::Warning("level", "no game UI manager loaded: the level's score is not shown");
            }
        },
        delayToDisplayScreenRewardLoading, eng::Clock::Game);
}

bool GameManager_Tarvo::AwardKey(int levelWon) {
    if (keyEveryFloors <= 0 || levelWon <= 0 || levelWon % keyEveryFloors != 0) return false;
    int& keys = Brantik::SaveManager::currentSave().keyCount;
    UIManager_Tarvo* ui = UIManager_Tarvo::Instance();
    int row = ui ? ui->MaxKeyCount() : 0;
    // A full row waits for the chest room; the count never runs past it.
    if (row > 0 && keys >= row) return false;
    keys = std::max(0, keys) + 1;
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("key", {{"keys", keys}, {"level", levelWon}});
    return true;
}

void GameManager_Tarvo::LevelManager_NotifyLevelFailed(const std::string& loseMessage) {
    if (LevelHasEnded()) return;
    bool wasRunning = IsLevelStarted();
    GameManager::LevelManager_NotifyLevelFailed();
    EndSlowMotion();
    if (wasRunning) {
        ReportLevelEnd(false, Brantik::SaveManager::currentSave().level, loseMessage);
        eng::AudioService& audio = eng::AudioService::Of(GetWorld());
        audio.PlayMusic("", 0);
        audio.PlayOneShot("lose");
    }
    if (UIManager_Tarvo* ui = UIManager_Tarvo::Instance()) ui->GameManager_NotifyLevelFailed(loseMessage);
}

}  // namespace Tarvo

#pragma once
// The game's own manager: the level's score, the taunt and tap-fast sequences around the level start,
// the hand-over of a won level to the reward screen after a delay, the failure screen with its lose
// message, and the physics step that follows the time scale.

#include <string>

#include "kit/GameManager.h"
#include "platform/core/Handle.h"

namespace eng {
class FeedbackPlayer;
}

namespace Tarvo {

class Enemy;
class MainCharacter;
class TauntSequence;
class TapFastSequence;

class GameManager_Tarvo : public Brantik::GameManager {
public:
    static GameManager_Tarvo* Instance() { return instance; }

    int Score() const { return score; }
    // Adds to the level's score and shows the new total.
    void AddScore(int scoreBonus);
    // Adds the score to the saved coins; does not save.
    void RegisterEndLevelScore();
    void StartTapFastSequence();
    void EndLevelSequence_NotifyStart();
    void Enemy_OnKillScored(Enemy* enemy, int points);

    void LevelManager_NotifyLevelComplete() override;
    void LevelManager_NotifyLevelFailed(const std::string& loseMessage) override;
    using Brantik::GameManager::LevelManager_NotifyLevelFailed;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<GameManager_Tarvo>& t);

    // Stops both slow-motion feedbacks and plays the time-scale reset, so a death is not left in
    // slow motion.
    void Maincharacter_OnDeath();

    eng::FeedbackPlayer* mmSlowmo = nullptr;
    eng::FeedbackPlayer* mmEndSlowmo = nullptr;
    eng::FeedbackPlayer* mmResetTimeScale = nullptr;
    TauntSequence* tauntSequence = nullptr;
    TapFastSequence* tapFastSequence = nullptr;
    float delayToDisplayScreenRewardLoading = 3.0f;
    // A key for every this many floors won (0: floors earn no key); a full row opens the chest room.
    int keyEveryFloors = 0;

protected:
    void LevelStart() override;

private:
    void ReportLevelEnd(bool won, int level, const std::string& message);
    // Stops every feedback that changes the time scale and brings it back to 1.
    void EndSlowMotion();

    int score = 0;
    // Adds the key a win may earn; true when one was added.
    bool AwardKey(int levelWon);
    bool warnedNoUiManager = false;
    eng::Handle<MainCharacter> watchedCharacter;
    std::vector<eng::FeedbackPlayer*> feedbackScratch;  // room made at load, for EndSlowMotion
    static inline GameManager_Tarvo* instance = nullptr;
};

}  // namespace Tarvo

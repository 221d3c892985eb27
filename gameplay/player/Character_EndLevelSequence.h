#pragma once
// The player's finish: the character drops from the chair in a salto and slides on with the ride's
// speed dying away (game time), lands in front of the end character, strikes the boss pose, the
// level is declared complete, and a few real seconds later the character walks off sideways.
// Each mode's per-frame work sits in DoAction.

#include "gameplay/characters/Character.h"
#include "platform/core/Callbacks.h"

namespace eng {
class FeedbackPlayer;
}

namespace Tarvo {

class Chair;
class ChairShootingAbility;
class Character_ChairRiding;

class Character_EndLevelSequence : public CharacterComponent {
public:
    // Real seconds from the boss effects to the boss walk.
    static constexpr float BOSS_WALK_DELAY = 3.39f;
    // Raised when a finish begins; the game's manager hides the score here.
    static eng::Action OnFinishStarted;

    // Begins the finish; a character that is already finishing, shot or dead ignores it.
    void StartBehaviour();
    float SaltoAnimDuration() const { return saltoAnimDuration; }

    void OnCreate() override;
    void OnUpdate() override;

    static void Describe(eng::TypeBuilder<Character_EndLevelSequence>& t);

    float CurrentCharaSpeed() const { return currentCharaSpeed; }
    float CurrentWalkSpeed() const { return currentWalkSpeed; }

    Chair* chair = nullptr;
    Character_ChairRiding* chairRidingAbility = nullptr;
    ChairShootingAbility* chairShootingAbility = nullptr;
    float resetRotationSpeed = 10.0f;          // per second of game time
    float saltoAnimDuration = 1.33f;           // game seconds from the drop to the landing
    float delayToBeTheBoss = 0.2f;             // real seconds
    float delayToTriggerLevelComplete = 0.5f;  // real seconds
    eng::FeedbackPlayer* mm_boss = nullptr;
    float bossWalkSpeed = 5.0f;  // units per second
    float bossWalkAccel = 5.0f;  // units per second per second

    eng::Action DoAction;

private:
    void SetModeDropFromChair();
    void SetModeBossWalk();
    void DoActionVoid() {}
    void DoActionDropFromChair();
    void DoActionBossWalk();
    void OnPlayerLanding();
    // The finish goes on only while the character is alive and still in it.
    bool StillFinishing() const;
    void StartBossAnim();
    void SetDoAction(void (Character_EndLevelSequence::*action)());

    float currentCharaSpeed = 0.0f;
    float currentWalkSpeed = 0.0f;
};

}  // namespace Tarvo

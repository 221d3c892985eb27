#pragma once
// The run-up: the character pushes the chair at a speed proportional to the tap-fast gauge, and at
// the start line the run is judged: too slow loses the level ("TOO SLOW") and both coast to a halt,
// otherwise the jump onto the chair begins.

#include "gameplay/characters/Character.h"

namespace eng {
class Animator;
class Collider;
}  // namespace eng

namespace Tarvo {

class Chair;
class Character_RunToChairTransition;
class EndLevelSequence;
class TapFastSequence;
class Trigger;

class Character_RunWithChair : public CharacterComponent {
public:
    void StartBehaviour();
    void StartLineTrigger_OnEnter(eng::Collider& other);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<Character_RunWithChair>& t);

    // Units per second.
    float CurrentSpeed() const { return currentSpeed; }
    float ChairCurrentSpeed() const { return chairCurrentSpeed; }
    bool IsLosing() const { return updateLose; }

    Chair* chair = nullptr;
    // Taken from the sequence's instance when not authored (it lives in the main scene).
    TapFastSequence* tapFastSequence = nullptr;
    Character_RunToChairTransition* runToChairTransition = nullptr;
    EndLevelSequence* endLevelSequence = nullptr;
    float loseDecceleration = 5.0f;  // per second of game time
    float runMaxSpeed = 15.0f;       // units per second at a full gauge
    float rotationSpeed = 15.0f;     // per second of game time
    float minSpeedToContinue = 7.0f;

private:
    eng::Animator* Anim() const;

    float currentSpeed = 0.0f;
    float chairCurrentSpeed = 0.0f;
    bool updateLose = false;
    Trigger* startLineTrigger = nullptr;
};

}  // namespace Tarvo

#pragma once
// The player's ride: from the landing on the chair until the end of the level or a hit, chair and
// character roll along world forward at the run-up's speed, the character pinned to the seat point.
// Outside slow motion the seat spins slowly and swings toward each shot.

#include "gameplay/characters/Character.h"
#include "platform/core/Math.h"

namespace Tarvo {

class Chair;
class MainCharacter;

// What the chair behaviours ask of the slow-motion shooting behaviour. That behaviour derives from
// this and is authored into their `chairShootingAbility` / `chairShooting` settings; with none
// authored the ride runs as in normal mode and nothing is shot.
class ChairShootingAbility : public CharacterComponent {
public:
    virtual void StartBehaviour() {}
    virtual void StopBehaviour() {}
    // Turns the camera's aim point to the front of the character.
    virtual void UpdateCamTargetInFront() {}
    virtual bool AbilityIsUpdating() const { return false; }
    virtual bool IsSlowMoMode() const { return false; }
    static void Describe(eng::TypeBuilder<ChairShootingAbility>&) {}
};

class Character_ChairRiding : public CharacterComponent {
public:
    Chair* CurrentChair() const { return chair; }
    // Units per second; 0 before the ride and after a hit.
    float CurrentSpeed() const { return currentSpeed; }
    // Where the character sits, in the seat's local space.
    eng::Vec3 SittingPosOffset() const { return _sittingPosOffset; }
    // The seat's local SittingPosOffset in world space (the character's position without a chair).
    eng::Vec3 SeatPoint() const;

    void StartBehaviour(float speed);
    // Swings the seat toward a shot fired in normal mode.
    void NotifyShootingDirection(eng::Vec3 shootDirection);
    void Owner_OnGetShot();

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<Character_ChairRiding>& t);

    Chair* chair = nullptr;
    ChairShootingAbility* chairShootingAbility = nullptr;
    float chairBasicRotationSpeed = 5.0f;  // degrees per second of game time
    float chairRotationSmoothing = 5.0f;   // per second of game time

    // Read by tests and the debug inspector.
    float CurrentRotationSpeed() const { return currentRotationSpeed; }
    float CurrentChairRotationDirection() const { return currentChairRotationDirection; }
    eng::Quat TargChairRotation() const { return targChairRotation; }

private:
    eng::Vec3 _sittingPosOffset{0.0f, 0.27f, -0.15f};
    float currentSpeed = 0.0f;
    MainCharacter* mainCharaOwner = nullptr;
    float currentRotationSpeed = 0.0f;
    eng::Quat targChairRotation = eng::Quat::Identity();
    float currentChairRotationDirection = 0.0f;
};

}  // namespace Tarvo

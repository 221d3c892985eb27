#pragma once
// The player's shooting while riding: every touch that begins fires one bullet toward the point of the
// level under the finger. Normal mode between the enemy groups; slow motion from entering a group
// until none of its enemies is left alive, with the shooting camera turned toward the fight.

#include <limits>
#include <string>

#include "gameplay/player/Character_ChairRiding.h"
#include "platform/core/Callbacks.h"
#include "platform/core/Handle.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class AimControllerComponent;
class AimIK;
class FeedbackPlayer;
class Object;
class VirtualCamera;
struct Ray;
}  // namespace eng

namespace Tarvo {

class AudioClipList;
class Chair;
class EnemyGroup;
class MainCharacter;
class Weapon;

class Character_ChairShooting : public ChairShootingAbility {
public:
    // Raised with the first enemy's position when the first floor's first group is entered; the
    // game's UI shows the tutorial hint there.
    static eng::CallbackList<eng::Vec3> OnTutorialWanted;

    void StartBehaviour() override;
    void StopBehaviour() override;
    void UpdateCamTargetInFront() override;
    bool AbilityIsUpdating() const override { return abilityIsUpdating; }
    bool IsSlowMoMode() const override { return isSlowMoMode; }
    // Runs the current mode's per-frame action once.
    void UpdateAbility();
    EnemyGroup* CurrentEnemyGroup() const;
    int GroupEnterCount() const { return groupEnterCount; }

    void EnemyGroup_OnEnter(EnemyGroup* enemyGroup);
    void Owner_OnGetShot();

    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnAfterUpdate() override;
    void OnDestroy() override;
    static void Describe(eng::TypeBuilder<Character_ChairShooting>& t);

    Character_ChairRiding* chairRidingAbility = nullptr;
    eng::Object* camAimTarget = nullptr;
    eng::Object* vCamChairStart = nullptr;
    eng::VirtualCamera* vCamChairShooting = nullptr;
    eng::FeedbackPlayer* mmSlowmo = nullptr;
    eng::FeedbackPlayer* mmSlowmoReset = nullptr;
    eng::LayerMask shootingMask;
    eng::Object* aimIKTarget = nullptr;
    eng::AimControllerComponent* aimController = nullptr;
    eng::AimIK* aimIK = nullptr;
    float camTargetDistance = 2;
    float chairRotationSpeed = 10;
    float orbitalRotationSpeed = 15;
    float shootRayOriginMargin = 5;
    float deltaTimeToSnapAimIKTarget = 1;
    AudioClipList* shootSound = nullptr;

private:
    void SetModeShootNormal();
    void SetModeShootSlowmo();
    void DoActionShootNormal();
    void DoActionShootSlowmo();
    void Shoot();
    eng::Vec3 GetShootTargPoint(const eng::Ray& ray) const;
    eng::Vec3 GetCamTargPointSlowmo() const;
    void UpdateCamAimTarget();
    void SnapCamAimTarget();
    void UpdateCamBias();
    void UpdateChairRotation();
    void SetAiming(bool on);
    // Turns `from` toward `goal` by the share orbitalRotationSpeed x real frame time of their angle.
    eng::Vec3 TurnToward(eng::Vec3 from, eng::Vec3 goal) const;
    eng::Vec3 BodyCenter() const;
    eng::Vec3 FrontAimPoint() const;

    MainCharacter* mainCharaOwner = nullptr;
    // The group of the fight; one destroyed meanwhile ends the fight.
    eng::Handle<EnemyGroup> currentEnemyGroup;
    Weapon* currentWeapon = nullptr;
    Chair* currentChair = nullptr;
    eng::InplaceFunction<void()> DoAction;
    bool abilityIsUpdating = false;
    bool isSlowMoMode = false;
    bool firstPattern = true;
    double lastShootTime = -std::numeric_limits<double>::infinity();
    int groupEnterCount = 0;
};

}  // namespace Tarvo

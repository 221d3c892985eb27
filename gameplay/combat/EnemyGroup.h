#pragma once
// One encounter: a trigger volume on the player's path, the enemies that fight there and the camera
// points that frame the fight. The player's shooting reads `aliveEnemies` every frame; the fight is
// over when it is empty. EnableRandomEnemyGroup shows one of several layouts of a spot.

#include <vector>

#include "platform/core/Callbacks.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Object;
}

namespace Tarvo {

class Character;
class Enemy;
class MainCharacter;
class Trigger;

class EnemyGroup : public eng::Component {
public:
    // Raised with the group whenever the player enters any group.
    static eng::CallbackList<EnemyGroup*> OnEnter;

    Trigger* EnterTriggger() const { return enterTrigger; }
    eng::Object* Endpoint() const { return endPoint; }
    eng::Object* StartCamTargPoint() const { return startCamTargPoint; }
    eng::Object* EndCamTargPoint() const { return endCamTargPoint; }
    bool SnapCamOnEnemies() const { return snapCamOnEnemies; }

    // The group's enemies in notification order, shrinking `deathDelayToRemoveEnemyFromList` real
    // seconds after each death. An enemy destroyed meanwhile counts as gone at once.
    std::vector<eng::Handle<Enemy>> aliveEnemies;
    // The first enemy of the list still there, or none.
    Enemy* FirstAliveEnemy() const;
    bool HasAliveEnemies() const { return FirstAliveEnemy() != nullptr; }
    // The fight is over when no enemy is left, or once the ride has passed every one still standing
    // (one that ran out of view or was left behind cannot be reached any more).
    bool FightIsOver() const { return !HasAliveEnemies() || rideHasPassed; }
    bool RideHasPassed() const { return rideHasPassed; }

    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<EnemyGroup>& t);

    Trigger* enterTrigger = nullptr;
    eng::Object* endPoint = nullptr;
    eng::Object* startCamTargPoint = nullptr;
    eng::Object* endCamTargPoint = nullptr;
    std::vector<Enemy*> enemies;
    float deathDelayToRemoveEnemyFromList = 1.0f;  // real seconds
    bool snapCamOnEnemies = false;

private:
    void EnterTriger_OnEnter(eng::Collider& collider);
    void Character_OnDeath(Character* character);
    void MainCharacter_OnDeath();

    // Kept until this group goes; the main character may go first.
    eng::Handle<MainCharacter> watchedMainCharacter;
    bool engaged = false;
    bool rideHasPassed = false;
};

class EnableRandomEnemyGroup : public eng::Component {
public:
    void OnCreate() override;
    static void Describe(eng::TypeBuilder<EnableRandomEnemyGroup>& t);

    bool spawnEnemies = false;
};

}  // namespace Tarvo

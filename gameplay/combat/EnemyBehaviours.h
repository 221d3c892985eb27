#pragma once
// What an enemy does once it has detected the player: small behaviours placed under the enemy (its
// Brain), each started by the enemy's OnPlayerDetected. They never return to idle.

#include <string>

#include "gameplay/characters/Character.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace eng {
class Image;
class Object;
}  // namespace eng

namespace Brantik {
class Path;
class PathNode;
}  // namespace Brantik

namespace Tarvo {

class Bullet;
class Chair;
class Enemy;

// Base of the four: finds the enemy on creation, listens to its detection from the first frame.
class EnemyBehaviour : public CharacterComponent {
public:
    Enemy* EnemyOwner() const { return enemyOwner; }
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;
    static void Describe(eng::TypeBuilder<EnemyBehaviour>&) {}

protected:
    virtual void StartBehaviour() = 0;
    void Enemy_OnPlayerDetected() { StartBehaviour(); }

    Enemy* enemyOwner = nullptr;
};

// Rides an office chair in a straight line at constant speed, the seat turned toward the player.
// The ride lasts for the rest of the level, also after the enemy's death.
class Enemy_ChairMove : public EnemyBehaviour {
public:
    void StartMoving() { StartBehaviour(); }
    bool IsMoving() const { return isMoving; }
    eng::Vec3 Forward() const { return forward; }

    void OnCreate() override;
    void OnPhysicsStep() override;
    static void Describe(eng::TypeBuilder<Enemy_ChairMove>& t);

    // Its body rolls with the rider; its seat turns toward the player and carries the rider.
    Chair* chair = nullptr;
    eng::Object* endPoint = nullptr;
    float speed = 10.0f;  // units per second
    eng::Vec3 startOffsetToChair{};

protected:
    void StartBehaviour() override { isMoving = true; }

private:
    eng::Vec3 forward{};
    bool isMoving = false;
};

// A dive animation and a throw of the body to where `endPoint` is at detection, in real time.
class Enemy_Dive : public EnemyBehaviour {
public:
    static void Describe(eng::TypeBuilder<Enemy_Dive>& t);

    eng::Object* endPoint = nullptr;
    std::string direction = "Right";
    float moveDuration = 0.5f;  // real seconds
    float moveDelay = 0.5f;     // real seconds

protected:
    void StartBehaviour() override;
};

// The run animation and a move of the body to `endPoint` in game time (slowed by slow motion).
class Enemy_MoveToPoint : public EnemyBehaviour {
public:
    static void Describe(eng::TypeBuilder<Enemy_MoveToPoint>& t);

    eng::Object* endPoint = nullptr;
    float moveDuration = 1.0f;  // game seconds

protected:
    void StartBehaviour() override;
};

// Raises its alert mark, aims, and after a real-time delay fires one bullet at the player; one frame
// later the enemy shoot sequence starts with that bullet unless it is already running.
class Enemy_ShootPlayer : public EnemyBehaviour {
public:
    // Set by this enemy's Weapon::Shoot; stale once the pool hands the bullet out again.
    eng::Handle<Bullet> LastBulletShot;

    void ShootPlayer();

    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;
    static void Describe(eng::TypeBuilder<Enemy_ShootPlayer>& t);

    eng::Image* img_alerted = nullptr;
    float delayToShootPlayerOnceDetected = 5.0f;  // real seconds
    bool showImgAlerted = true;

protected:
    void StartBehaviour() override;

private:
    void Owner_OnDeath();

    class Weapon* currentWeapon = nullptr;
};

// Moves a character's rigid body evenly to `to` over `duration` seconds after `delay`, on the real or
// the game clock. The body is held still while it is carried, so gravity does not fight the move.
void MoveBodyTo(Character& character, eng::Vec3 to, float duration, float delay, bool realTime);

// Runs along a path from node to node at `speed`, waiting each node's time there, until it falls; in
// game time, so slow motion slows the run too. Starts at the node nearest to the enemy.
class Enemy_FollowPath : public EnemyBehaviour {
public:
    static void Describe(eng::TypeBuilder<Enemy_FollowPath>& t);

    Brantik::Path* path = nullptr;
    float speed = 3.0f;  // units per game second

protected:
    void StartBehaviour() override;

private:
    void RunTo(Brantik::PathNode* node, float delay);
};

}  // namespace Tarvo

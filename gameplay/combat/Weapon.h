#pragma once
// Every shot goes through a Weapon and produces one Bullet from the pools.

#include <string>

#include "platform/core/Callbacks.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Object;
class RigidBody;
class ParticleSystemComponent;
}  // namespace eng

namespace Tarvo {

class Character;
class WeaponSettings;

class Weapon : public eng::Component {
public:
    eng::Object* MuzzleTransform() const { return muzzleTransform; }
    Character* Owner() const { return owner; }
    WeaponSettings* Settings() const { return _settings; }

    // Fires one bullet along `direction` (any length) from the muzzle, at the slow-motion speed of
    // the settings when `isSlowmo`. Returns the bullet's object (none if the pool is missing).
    eng::Object* Shoot(eng::Vec3 direction, bool isSlowmo);
    void DisableWeapon() {}

    void OnFirstFrame() override;
    static void Describe(eng::TypeBuilder<Weapon>& t);

    eng::Object* FX_muzzle = nullptr;
    eng::Object* muzzleTransform = nullptr;
    WeaponSettings* _settings = nullptr;
    std::string bulletTag = "Bullet";
    std::string enemyBulletTag = "EnemyBullet";

private:
    Character* owner = nullptr;
};

// A pooled bullet: flies under its own gravity on scaled time, hurts the living characters it
// touches (never its own shooter), shows its impact where it stops, and hides itself after
// destroyDelay real seconds.
class Bullet : public eng::Component {
public:
    // Prepares a freshly taken bullet: cancels its old deactivation, restarts its trail, zeroes its
    // velocities and starts a new deactivation after destroyDelay real seconds.
    void Init();
    // The weapon that fired it; its character may die or go while the bullet flies.
    eng::Handle<Weapon> Owner;
    float Speed = 10.0f;
    // From Init until the flight ends.
    bool InFlight() const { return inFlight; }
    // Raised with the bullet once when any bullet's flight ends, however it ends: a character, a prop
    // or the floor, its expiry, the pool taking the bullet back for a new shot, or the scene going.
    // Class-wide, so that watching a shot subscribes nothing in the middle of a level.
    static eng::CallbackList<Bullet*> OnFlightEnded;

    void OnCreate() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnContactEnter(const eng::Contact& contact) override;
    void OnTriggerEnter(eng::Collider& other) override;

    static void Describe(eng::TypeBuilder<Bullet>& t);

    float destroyDelay = 10.0f;
    eng::ParticleSystemComponent* trail = nullptr;
    int damages = 10;
    float gravity = 10.0f;
    std::string bulletHitTag = "BulletHit";
    eng::LayerMask layermask;

private:
    void Touch(eng::Object& touched, eng::Collider* touchedCollider, class Character_Body* body);

    eng::RigidBody* rb = nullptr;
    eng::DelayedCallHandle pendingDisable;
    eng::Vec3 velocityXZ{};
    eng::Vec3 velocityY{};
    bool inFlight = false;
};

}  // namespace Tarvo

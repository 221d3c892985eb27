/*
 * Fires pooled bullets and runs their flight from launch to impact. Shoot takes an object from the
 * pool matching the shooter's side, resets it through Init, then gives it its weapon and speed;
 * from there OnUpdate drives the velocity, and contacts and overlaps both lead to Touch. Impact
 * and expiry end a flight the same way, by deactivating the object, and OnDisable is the single
 * place that reports it.
 */
#include "gameplay/combat/Weapon.h"

#include "gameplay/characters/Character.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/EnemyBehaviours.h"
#include "gameplay/combat/WeaponSettings.h"
#include "kit/FXManager.h"
#include "kit/Pool.h"
#include "platform/core/Assert.h"
#include "platform/core/EventStream.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/physics/Physics.h"

namespace Tarvo {

void WeaponSettings::Describe(eng::TypeBuilder<WeaponSettings>& t) {
    t.Field("id", &WeaponSettings::id)
        .Field("weaponTemplate", &WeaponSettings::weaponTemplate)
        .Field("backgroundImage", &WeaponSettings::backgroundImage)
        .Field("filledImage", &WeaponSettings::filledImage)
        .Field("power", &WeaponSettings::power)
        .Field("bulletSpeedNormal", &WeaponSettings::bulletSpeedNormal)
        .Field("bulletSpeedSlowmo", &WeaponSettings::bulletSpeedSlowmo);
}

void Weapon::Describe(eng::TypeBuilder<Weapon>& t) {
    t.Field("FX_muzzle", &Weapon::FX_muzzle)
        .Field("muzzleTransform", &Weapon::muzzleTransform)
        .Required()
        .Field("_settings", &Weapon::_settings)
        .Required()
        .Field("bulletTag", &Weapon::bulletTag)
        .Field("enemyBulletTag", &Weapon::enemyBulletTag);
}

void Weapon::OnFirstFrame() {
    owner = GetObject().GetComponentInParent<Character>();
}

eng::Object* Weapon::Shoot(eng::Vec3 direction, bool isSlowmo) {
    // A weapon put in the hand this frame has not had its first frame yet.
    if (!owner) owner = GetObject().GetComponentInParent<Character>();
    ENG_ASSERT(owner, "a weapon is shot from the hand of its character");
    bool isEnemy = owner->IsEnemy();
    Brantik::PoolManager* pools = Brantik::PoolManager::Instance();
    const std::string& tag = isEnemy ? enemyBulletTag : bulletTag;
    if (!pools) {
        // No pools at all is the same content fault as a missing one; say so the same way.
        eng::Log::Warning("pool", "Pool with tag : " + tag + " doesn't exist.");
        return nullptr;
    }
    eng::Object* shot = pools->SpawnFromPool(tag, muzzleTransform->Position(),
                                             eng::Quat::LookRotation(direction, eng::Vec3::Up()));
    // Nothing was spawned: the muzzle effect, LastBulletShot and the shot event are all skipped,
    // so an enemy's last bullet stays the earlier one.
    if (!shot) return nullptr;
    Bullet* bullet = shot->GetComponent<Bullet>();
    if (bullet) {
        bullet->Init();
        bullet->Owner = this;
        bullet->Speed = isSlowmo ? _settings->bulletSpeedSlowmo : _settings->bulletSpeedNormal;
    }
    Brantik::FXManager::PlayFX(FX_muzzle);
    // The enemy shoot sequence follows the shooter's last bullet.
    if (isEnemy)
        if (auto* shooter = owner->Brain()->GetComponentInChildren<Enemy_ShootPlayer>(true))
            shooter->LastBulletShot = bullet;
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("shot", {{"shooter", owner->GetObject().Name()},
                                        {"speed", bullet ? bullet->Speed : 0.0f},
                                        {"slowmo", isSlowmo}});
    return shot;
}

eng::CallbackList<Bullet*>& Bullet::OnFlightEnded() {
    struct FlightsEnded {
        eng::CallbackList<Bullet*> list;
    };
    return eng::World::Current().Local<FlightsEnded>().list;
}

void Bullet::Describe(eng::TypeBuilder<Bullet>& t) {
    t.Field("destroyDelay", &Bullet::destroyDelay)
        .Field("trail", &Bullet::trail)
        .Field("damages", &Bullet::damages)
        .Field("gravity", &Bullet::gravity)
        .Field("bulletHitTag", &Bullet::bulletHitTag)
        .Field("layermask", &Bullet::layermask)
        .Field("Speed", &Bullet::Speed);
}

void Bullet::OnCreate() {
    rb = GetObject().GetComponent<eng::RigidBody>();
    ENG_ASSERT(rb, "a bullet flies on the rigid body of its own object");
}

void Bullet::Init() {
    // A reused bullet may still have the last shot's deactivation waiting. With a delay of 10 s,
    // one fired at 0 s and again at 6 s has to last until 16 s, not vanish at 10 s.
    CancelDelayedCall(pendingDisable);
    if (trail) {
        trail->Clear();
        trail->Play();
    }
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    velocityXZ = {};
    velocityY = {};
    // Real time, so slow motion shortens the reach: at Speed 10 and a delay of 10 s it is 100
    // units at full time scale, 25 at a quarter.
    pendingDisable = WaitToExecute([this] { GetObject().SetActive(false); }, destroyDelay, eng::Clock::Real);
    inFlight = true;
}

void Bullet::OnDisable() {
    // A bullet disabled without having been shot reports nothing. The flag falls before the
    // listeners run, so a disable they cause cannot report the same flight twice.
    if (!inFlight) return;
    inFlight = false;
    OnFlightEnded().Invoke(this);
}

void Bullet::OnUpdate() {
    // The aim and speed are kept every frame; the fall grows with scaled time only.
    velocityXZ = GetObject().Forward() * Speed;
    // The fall builds up from zero: with gravity 10, half a scaled second after Init it is 5 units
    // a second on top of the aim velocity. Setting the sum each frame overrides whatever a
    // collision did to the body's velocity.
    velocityY += eng::Vec3::Down() * (gravity * eng::Time::DeltaTime());
    rb->SetVelocity(velocityXZ + velocityY);
}

void Bullet::OnContactEnter(const eng::Contact& contact) {
    Touch(contact.Other(), contact.otherCollider, contact.Other().GetComponent<Character_Body>());
}

void Bullet::OnTriggerEnter(eng::Collider& other) {
    Touch(other.GetObject(), &other, other.GetObject().GetComponentInParent<Character_Body>());
}

void Bullet::Touch(eng::Object& touched, eng::Collider* touchedCollider, Character_Body* body) {
    // Several touches can be reported in one physics step; after the first has stopped the bullet
    // the others must not hurt anyone.
    if (!GetObject().ActiveInHierarchy()) return;
    // Layers in the mask stop the bullet. A character outside it is still hurt below, but the
    // bullet flies on.
    if (layermask.Contains(touched.Layer())) {
        eng::Vec3 at = touchedCollider ? touchedCollider->Bounds().ClosestPoint(GetObject().Position())
                                       : GetObject().Position();
        if (Brantik::PoolManager* pools = Brantik::PoolManager::Instance())
            Brantik::FXManager::PlayFX(pools->SpawnFromPool(bulletHitTag, at, eng::Quat::Identity()));
        else
            eng::Log::Warning("pool", "Pool with tag : " + bulletHitTag + " doesn't exist.");
        // Raises OnFlightEnded here, before the damage below is dealt: a listener that needs the
        // outcome has to wait until this touch is over.
        GetObject().SetActive(false);
    }
    if (!body) return;
    Character* character = body->Owner();
    Weapon* weapon = Owner.Get();
    Character* shooter = weapon ? weapon->Owner() : nullptr;
    if (character != shooter && !character->IsDead) {
        eng::AudioService::Of(GetWorld()).PlayOneShot("body_hit", 0.8f, true);
        character->Hit(damages);
    }
}

}  // namespace Tarvo

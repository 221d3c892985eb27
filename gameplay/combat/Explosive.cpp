/*
 * Keeps a running list of the enemies inside the blast range and, on detonation, gives each its
 * own delayed death. The range volume's entries and exits edit the list, the contact volume's
 * entry calls Explode, and Explode takes the list as it stands: an enemy that walks out afterwards
 * still dies, one that walks in does not. The delayed calls carry copies of the blast data, so
 * they need nothing from the barrel later.
 */
#include "gameplay/combat/Explosive.h"

#include <algorithm>

#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/Trigger.h"
#include "platform/core/EventStream.h"
#include "platform/core/Haptics.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"

namespace Tarvo {

namespace {
Enemy* EnemyOf(eng::Collider& collider) {
    // Props and the player reach the range too.
    auto* body = collider.GetObject().GetComponentInParent<Character_Body>();
    if (!body || !body->Owner()->IsEnemy()) return nullptr;
    return static_cast<Enemy*>(body->Owner());
}

// Along the ground, away from the blast, with the body turned to face it so the death pose falls
// backwards. Whatever moved the body before (a run, a dive) is stopped.
void ThrowAway(Enemy& enemy, eng::Vec3 blast, float distance, float duration) {
    Character_Body* body = enemy.Body();
    if (distance <= 0.0f) return;
    eng::Vec3 away = enemy.Position() - blast;
    away.y = 0;
    // An enemy right above or below the blast has no ground direction left to normalise, so a
    // fixed one is used.
    away = away.SqrLength() > 1e-6f ? away.Normalized() : eng::Vec3::Forward();
    // Must come before the new tween is made: an older one still running would fight it over the
    // position, and a later Kill would take the throw too.
    eng::tweens::Of(body->GetObject()).Kill();
    body->Rb->SetRotation(eng::Quat::LookRotation(away * -1.0f, eng::Vec3::Up()));
    Enemy* e = &enemy;
    // With the blast at the origin, an enemy at (3, 0, 4) and a distance of 2.5, away is (0.6, 0,
    // 0.8) and the tween ends at (4.5, 0, 6). OutCubic covers 87.5% of that by half time.
    eng::tweens::Vector(
        body->GetObject(), [e] { return e->Position(); },
        [e](eng::Vec3 p) {
            e->SetPosition(p);
            e->SetVelocity({});
        },
        enemy.Position() + away * distance, duration)
        .SetEase(eng::EaseType::OutCubic)
        .SetUpdate(true);
}
}  // namespace

void Explosive::Describe(eng::TypeBuilder<Explosive>& t) {
    t.Field("triggerCollision", &Explosive::triggerCollision)
        .Required()
        .Field("triggerRange", &Explosive::triggerRange)
        .Required()
        .Field("mm_Explosion", &Explosive::mm_Explosion)
        .Required()
        .Field("throwDistance", &Explosive::throwDistance)
        .Field("throwDuration", &Explosive::throwDuration)
        .Method("Explode", &Explosive::Explode);
}

void Explosive::OnFirstFrame() {
    inRangeEnemies.reserve(8);
    triggerCollision->OnEnter.Add(this, &Explosive::TriggerCollision_OnEnter);
    triggerRange->OnEnter.Add(this, &Explosive::TriggerRange_OnEnter);
    triggerRange->OnExit.Add(this, &Explosive::TriggerRange_OnExit);
}

void Explosive::OnDestroy() {
    // All three: a range volume that outlives the barrel must not call into it.
    triggerCollision->OnEnter.Remove(this, &Explosive::TriggerCollision_OnEnter);
    triggerRange->OnEnter.Remove(this, &Explosive::TriggerRange_OnEnter);
    triggerRange->OnExit.Remove(this, &Explosive::TriggerRange_OnExit);
}

void Explosive::TriggerCollision_OnEnter(eng::Collider&) {
    Explode();
}

void Explosive::TriggerRange_OnEnter(eng::Collider& collider) {
    Enemy* enemy = EnemyOf(collider);
    if (!enemy) return;
    eng::Handle<Enemy> handle(enemy);
    // A body with several colliders can enter more than once; a duplicate would schedule a second
    // death.
    if (std::find(inRangeEnemies.begin(), inRangeEnemies.end(), handle) == inRangeEnemies.end())
        inRangeEnemies.push_back(handle);
}

void Explosive::TriggerRange_OnExit(eng::Collider& collider) {
    Enemy* enemy = EnemyOf(collider);
    if (!enemy) return;
    auto it = std::find(inRangeEnemies.begin(), inRangeEnemies.end(), eng::Handle<Enemy>(enemy));
    if (it != inRangeEnemies.end()) inRangeEnemies.erase(it);
}

void Explosive::Explode() {
    mm_Explosion->Play();
    eng::Haptics::Play(eng::HapticKind::ImpactHeavy);
    // Drops the destroyed, so the reported count holds existing enemies and the loop below can use
    // Get() unchecked.
    std::erase_if(inRangeEnemies, [](const eng::Handle<Enemy>& h) { return !h.Get(); });
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("explosion",
                               {{"what", GetObject().Name()}, {"enemies", inRangeEnemies.size()}});
    eng::Vec3 here = GetObject().Position();
    for (const eng::Handle<Enemy>& h : inRangeEnemies) {
        Enemy* enemy = h.Get();
        // The delay is distance over speed: 2 units away gives 0.4 s, 5 units gives 1 s.
        float d = eng::Distance(enemy->Position(), here);
        float distance = throwDistance, duration = throwDuration;
        // Owned by the enemy: the call goes with it if the enemy goes before the blast reaches it.
        enemy->WaitToExecute(
            [enemy, here, distance, duration] {
                // Read before Die(): an enemy already dead is not thrown again.
                bool wasAlive = !enemy->IsDead;
                enemy->Die();
                if (wasAlive) ThrowAway(*enemy, here, distance, duration);
            },
            d / kBlastSpeed, eng::Clock::Real);
    }
}

void Extinguisher::Describe(eng::TypeBuilder<Extinguisher>& t) {
    t.Base<Explosive>().Field("rb", &Extinguisher::rb).Required();
}

void Extinguisher::Explode() {
    // A kinematic body ignores gravity, so both switches are needed for it to fall.
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    Explosive::Explode();
}

}  // namespace Tarvo

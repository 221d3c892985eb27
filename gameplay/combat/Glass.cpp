/*
 * Swaps an intact pane for one of its broken versions and throws the shards along the way the
 * breaking object was moving. A volume entry records that direction, then calls Break, which shows
 * a randomly picked version, scatters it and hides the pane; the version is destroyed after its
 * lifetime. A direct call to Break uses the direction last recorded, or the default forward one.
 */
#include "gameplay/combat/Glass.h"

#include "gameplay/combat/Trigger.h"
#include "platform/core/EventStream.h"
#include "platform/core/Haptics.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/physics/Physics.h"

namespace Tarvo {

void Glass::Describe(eng::TypeBuilder<Glass>& t) {
    t.Field("trigger", &Glass::trigger)
        .Required()
        .Field("glassShattereds", &Glass::glassShattereds)
        .Field("breakSound", &Glass::breakSound)
        .Required()
        .Field("shardSpeed", &Glass::shardSpeed)
        .Method("Break", &Glass::Break);
}

void Glass::OnFirstFrame() {
    trigger->OnEnter.Add(this, &Glass::Trigger_OnEnter);
}

void Glass::OnDestroy() {
    trigger->OnEnter.Remove(this, &Glass::Trigger_OnEnter);
}

void Glass::Trigger_OnEnter(eng::Collider& collider) {
    // The shards follow the bullet that broke the pane.
    if (eng::RigidBody* rb = collider.GetObject().GetComponentInParent<eng::RigidBody>()) {
        eng::Vec3 v = rb->Velocity();
        // A body at rest has no direction to normalise; the previous value stays.
        if (v.SqrLength() > 1e-6f) hitDirection = v.Normalized();
    }
    Break();
}

void Glass::Scatter(eng::Object& shattered) {
    for (eng::Object* shard : shattered.Children()) {
        eng::RigidBody* rb = shard->GetComponent<eng::RigidBody>();
        if (!rb) continue;
        eng::Vec3 spread{eng::Random::Range(-0.6f, 0.6f), eng::Random::Range(-0.2f, 0.7f),
                         eng::Random::Range(-0.3f, 0.3f)};
        // With shardSpeed 4 the factor runs from 2 to 4.8. For a hit along +z the z part before
        // scaling is 0.7 to 1.3, so shards fly on at 1.4 to 6.24 units a second.
        rb->SetVelocity((hitDirection + spread) * (shardSpeed * eng::Random::Range(0.5f, 1.2f)));
        rb->SetAngularVelocity({eng::Random::Range(-400.0f, 400.0f), eng::Random::Range(-400.0f, 400.0f),
                                eng::Random::Range(-400.0f, 400.0f)});
    }
}

void Glass::Break() {
    // Two bullets reported in one step would otherwise both shatter the pane.
    if (isBroken) return;
    isBroken = true;
    eng::Haptics::Play(eng::HapticKind::ImpactHeavy);
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("glass", {{"what", GetObject().Name()}});
    eng::Object* shattered = nullptr;
    if (!glassShattereds.empty()) {
        // The upper bound has to be exclusive: three versions need an index of 0, 1 or 2.
        int index = eng::Random::Range(0, static_cast<int>(glassShattereds.size()));
        shattered = glassShattereds[static_cast<size_t>(index)];
    }
    if (shattered) {
        shattered->SetActive(true);
        Scatter(*shattered);
    }
    breakSound->Play();
    trigger->GetObject().SetActive(false);
    if (shattered) GetWorld().Destroy(*shattered, kShatteredLifetime);
}

}  // namespace Tarvo

#pragma once
// Barrels and extinguishers: an entry into the contact volume sets the explosive off, and every
// enemy standing in the blast range dies as the blast front reaches it (5 units a real second), the
// nearer ones first, so close deaths fall into the kill chain.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Collider;
class FeedbackPlayer;
class RigidBody;
}  // namespace eng

namespace Tarvo {

class Enemy;
class Trigger;

class Explosive : public eng::Component {
public:
    static constexpr float kBlastSpeed = 5.0f;  // units per real second

    // Enemies standing in the blast range, in order of entry; the dead stay until they leave it, the
    // destroyed are passed over.
    const std::vector<eng::Handle<Enemy>>& InRangeEnemies() const { return inRangeEnemies; }

    virtual void Explode();

    void OnFirstFrame() override;
    void OnDestroy() override;
    static void Describe(eng::TypeBuilder<Explosive>& t);

    Trigger* triggerCollision = nullptr;
    Trigger* triggerRange = nullptr;
    eng::FeedbackPlayer* mm_Explosion = nullptr;
    // How far the blast throws the enemies it kills, along the ground away from it, so the player
    // sees what killed them.
    float throwDistance = 2.5f;   // units
    float throwDuration = 0.45f;  // real seconds

private:
    void TriggerCollision_OnEnter(eng::Collider& collider);
    void TriggerRange_OnEnter(eng::Collider& collider);
    void TriggerRange_OnExit(eng::Collider& collider);

    std::vector<eng::Handle<Enemy>> inRangeEnemies;
};

// An explosive that drops into the physics simulation when it goes off.
class Extinguisher : public Explosive {
public:
    void Explode() override;
    static void Describe(eng::TypeBuilder<Extinguisher>& t);

    eng::RigidBody* rb = nullptr;
};

}  // namespace Tarvo

#pragma once
// The rolling office chair: a rigid body that the riding code drives, a seat that turns on its own,
// and a rolling sound whose loudness follows the forward speed. The player's chair and the enemies'
// chairs are the same object.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class AudioSourceComponent;
class Object;
class RigidBody;
}  // namespace eng

namespace Tarvo {

class Chair : public eng::Component {
public:
    eng::RigidBody* Rb() const { return _rb; }
    eng::Object* Sit() const { return sit; }

    // The rigid body's velocity (units per second) and position.
    eng::Vec3 Velocity() const;
    void SetVelocity(eng::Vec3 v);
    eng::Vec3 Position() const;
    void SetPosition(eng::Vec3 p);
    // The seat's world rotation.
    eng::Quat Rotation() const;
    void SetRotation(eng::Quat r);

    void OnCreate() override;
    void OnUpdate() override;

    static void Describe(eng::TypeBuilder<Chair>& t);

    eng::AudioSourceComponent* rollSound = nullptr;
    eng::Object* sit = nullptr;
    // The roll sound's authored volume, taken on creation.
    float soundMultiplier = 0.0f;

private:
    eng::RigidBody* _rb = nullptr;
};

}  // namespace Tarvo

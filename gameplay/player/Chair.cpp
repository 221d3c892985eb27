#include "gameplay/player/Chair.h"

#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/physics/Physics.h"

namespace Tarvo {

void Chair::Describe(eng::TypeBuilder<Chair>& t) {
    t.Field("rollSound", &Chair::rollSound).Required().Field("sit", &Chair::sit).Required();
}

void Chair::OnCreate() {
    soundMultiplier = rollSound->volume;
    rollSound->SetVolume(0.0f);
    _rb = GetObject().GetComponent<eng::RigidBody>();
    ENG_ASSERT(_rb, "a chair rolls on the rigid body of its own object");
}

void Chair::OnUpdate() {
    // The source clamps to 0..1: a standing or backward-rolling chair is silent, and the roll
    // fades with the frame time in slow motion.
    rollSound->SetVolume(eng::Time::DeltaTime() * soundMultiplier * Velocity().z);
}

eng::Vec3 Chair::Velocity() const {
    return _rb->Velocity();
}
void Chair::SetVelocity(eng::Vec3 v) {
    _rb->SetVelocity(v);
}
eng::Vec3 Chair::Position() const {
    return _rb->Position();
}
void Chair::SetPosition(eng::Vec3 p) {
    _rb->SetPosition(p);
}
eng::Quat Chair::Rotation() const {
    return sit->Rotation();
}
void Chair::SetRotation(eng::Quat r) {
    sit->SetRotation(r);
}

}  // namespace Tarvo

/*
 * Eases a camera object toward its goal each update and exposes the result through State().
 * Enabling arms a snap and registers with the CameraBrain; UpdateCamera then gets the goal from
 * GoalPosition, damps toward it and aims from the damped position. The object's own transform is
 * the memory between frames, so damping starts from whatever it holds. Targets are read through
 * handles that OnCreate fills from the authored pointers.
 */
#include "platform/camera/VirtualCamera.h"

#include <cmath>

#include "platform/camera/CameraBrain.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/EaseContent.h"

namespace eng {

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
    t.Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("body", &VirtualCamera::body)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("offsetSpace", &VirtualCamera::offsetSpace)
        .Field("orbitRadius", &VirtualCamera::orbitRadius)
        .Field("orbitHeight", &VirtualCamera::orbitHeight)
        .Field("headingBias", &VirtualCamera::headingBias)
        .Field("orbitFromTargetHeading", &VirtualCamera::orbitFromTargetHeading)
        .Field("positionDamping", &VirtualCamera::positionDamping)
        .Field("lookAtOffset", &VirtualCamera::lookAtOffset)
        .Field("aimDamping", &VirtualCamera::aimDamping)
        .Field("fieldOfView", &VirtualCamera::fieldOfView)
        .Field("blendTime", &VirtualCamera::blendTime)
        .Field("blendEase", &VirtualCamera::blendEase);
}

namespace {
// Share of the remaining distance covered in `dt` by an exponential approach with time constant `tau`.
float DampFactor(float tau, float dt) {
    // Tested before `dt`, so an undamped camera arrives even in a frame of zero length, and the
    // division below never sees a zero `tau`.
    if (tau <= 0.0f) return 1.0f;
    if (dt <= 0.0f) return 0.0f;
    // With tau 0.5 and dt 0.5 the share is 1 - e^-1, about 0.63. Two steps of 0.25 leave the same
    // remainder, so the approach to a fixed goal does not depend on the frame rate.
    return 1.0f - std::exp(-dt / tau);
}

// Heading in degrees about world up of a direction's horizontal part, from world forward.
float HeadingOf(Vec3 forward) {
    if (std::abs(forward.x) < 1e-6f && std::abs(forward.z) < 1e-6f) return 0.0f;
    return std::atan2(forward.x, forward.z) * kRadToDeg;
}
}  // namespace

bool VirtualCamera::IsLive() const {
    CameraBrain* brain = GetWorld().FindService<CameraBrain>();
    return brain && brain->LiveCamera() == this;
}

Vec3 VirtualCamera::GoalPosition() const {
    Object& self = GetObject();
    Object* followed = Follow();
    // Returning the current position leaves UpdateCamera nothing to move.
    if (!followed || body == CameraBody::None) return self.Position();
    Vec3 target = followed->Position();
    if (body == CameraBody::FixedOffset)
        return target +
               (offsetSpace == OffsetSpace::Target ? followed->Rotation() * followOffset : followOffset);
    float heading = headingBias + (orbitFromTargetHeading ? HeadingOf(followed->Forward()) : 0.0f);
    // For heading 90 and radius 5, (0, 0, -5) turns to (-5, 0, 0).
    Vec3 back = Quat::AngleAxis(heading, Vec3::Up()) * Vec3{0, 0, -orbitRadius};
    return target + back + Vec3{0, orbitHeight, 0};
}

void VirtualCamera::UpdateCamera(float realDelta) {
    Object& self = GetObject();
    float moveShare = snap ? 1.0f : DampFactor(positionDamping, realDelta);
    float aimShare = snap ? 1.0f : DampFactor(aimDamping, realDelta);
    // A snap lasts for one update, which is why both shares are taken before it is cleared.
    snap = false;

    Vec3 position = self.Position();
    position = position + (GoalPosition() - position) * moveShare;
    Quat rotation = self.Rotation();
    if (Object* aimAt = LookAt()) {
        // Measured from the damped position, not the goal, so the view is right for where the
        // camera stands this frame.
        Vec3 toTarget = aimAt->Position() + lookAtOffset - position;
        // A target almost on top of the camera gives no usable direction, so the rotation is kept.
        if (toTarget.SqrLength() > 1e-8f) rotation = Slerp(rotation, Quat::LookRotation(toTarget), aimShare);
    }
    self.SetPositionAndRotation(position, rotation);
    state.position = position;
    state.rotation = rotation;
    state.verticalFov = fieldOfView;
}

void VirtualCamera::OnCreate() {
    // The loader has set the authored references by now.
    followTarget = follow;
    // Later writes to the public pointers alone do not reach the handles; SetFollow and SetLookAt
    // update both.
    lookAtTarget = lookAt;
}

void VirtualCamera::OnEnable() {
    snap = true;
    // Filled before Activate, so State() is already meaningful if it is read before the first
    // update.
    state.position = GetObject().Position();
    state.rotation = GetObject().Rotation();
    state.verticalFov = fieldOfView;
    GetWorld().GetService<CameraBrain>().Activate(*this);
}

void VirtualCamera::OnDisable() {
    if (CameraBrain* brain = GetWorld().FindService<CameraBrain>()) brain->Deactivate(*this);
}

}  // namespace eng

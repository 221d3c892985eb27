#pragma once
// A virtual camera: a rig that says where the main camera should be and where it should look. It
// does not draw; the CameraBrain follows the live one. Activating a virtual camera's object makes it
// live: the live camera is the most recently activated among the active ones, and deactivating the
// live one hands over to the one activated before it.
//
// Body (where the camera sits), each frame after the updates (SystemPhase::LateSystems):
//   None         the camera's own object position, as authored.
//   FixedOffset  the follow target's position plus `followOffset`, in world axes or the target's.
//   Orbit        on a circle of `orbitRadius` around the follow target, `orbitHeight` above it, at the
//                heading `headingBias` degrees about world up from behind (-z); 90 puts the camera on
//                the target's left looking right (the left-hand rule: positive turns forward to right).
// Aim: with a look-at target the camera turns toward it (plus `lookAtOffset`); without one it keeps
// its object's rotation. Damping values are time constants in real seconds (0: none); a camera that
// has just been activated jumps to its goal instead of easing toward it.
// The camera writes the result into its own object's position and rotation.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/tween/Easing.h"

namespace eng {

enum class CameraBody : std::uint8_t { None, FixedOffset, Orbit };
enum class OffsetSpace : std::uint8_t { World, Target };

template <>
struct EnumNames<CameraBody> {
    static constexpr const char* names[] = {"None", "FixedOffset", "Orbit"};
};
template <>
struct EnumNames<OffsetSpace> {
    static constexpr const char* names[] = {"World", "Target"};
};

// Where a camera is, where it looks and how wide.
struct CameraState {
    Vec3 position{};
    Quat rotation{};
    float verticalFov = 60.0f;  // degrees
};

class VirtualCamera : public Component {
public:
    static void Describe(TypeBuilder<VirtualCamera>& t);

    // --- settings
    // The authored targets. From its creation on the camera holds its targets by handle, since one
    // set by the game (an enemy, a character) may go first: without its follow target the camera
    // stays where it is, without its look-at target it keeps its rotation.
    Object* follow = nullptr;
    Object* lookAt = nullptr;
    CameraBody body = CameraBody::FixedOffset;
    Vec3 followOffset{0, 2, -5};  // metres
    OffsetSpace offsetSpace = OffsetSpace::World;
    float orbitRadius = 5.0f;  // metres
    float orbitHeight = 2.0f;  // metres
    float headingBias = 0.0f;  // degrees
    // Orbit heading measured from the follow target's own heading instead of world forward.
    bool orbitFromTargetHeading = false;
    float positionDamping = 0.0f;  // seconds
    Vec3 lookAtOffset{};           // metres, world axes
    float aimDamping = 0.0f;       // seconds
    float fieldOfView = 60.0f;     // vertical, degrees
    // Blend into this camera; a negative time takes the main camera's default.
    float blendTime = -1.0f;  // seconds
    EaseType blendEase = EaseType::InOutCubic;

    Object* Follow() const { return followTarget.Get(); }
    void SetFollow(Object* target) { follow = target, followTarget = target; }
    Object* LookAt() const { return lookAtTarget.Get(); }
    void SetLookAt(Object* target) { lookAt = target, lookAtTarget = target; }
    float HeadingBias() const { return headingBias; }
    void SetHeadingBias(float degrees) { headingBias = degrees; }

    // The state the camera computed last (its object's transform and its field of view).
    const CameraState& State() const { return state; }
    bool IsLive() const;
    // The next update goes straight to the goal, without damping.
    void Snap() { snap = true; }

    // Moves the rig by one frame of `realDelta` seconds; the brain calls it for the cameras it shows.
    void UpdateCamera(float realDelta);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Vec3 GoalPosition() const;

    ObjectHandle followTarget;
    ObjectHandle lookAtTarget;
    CameraState state;
    bool snap = true;
};

}  // namespace eng

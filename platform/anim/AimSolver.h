#pragma once
// Aim solver: turns a chain of bones (spine, chest, upper arm, ..., weapon) so that an aim axis of the
// last bone points at a target. Works in world space on the chain's world transforms, which the
// engine reads from the character after animation and writes back before drawing.
//
// Each pass walks the chain from its first bone to its last; each bone turns by its `weight` share
// of the turn that would aim the axis at the target from that bone's pivot, limited to `maxAngle`
// away from its unsolved rotation relative to the bone before it. Bones after it follow rigidly.
// A few passes settle the offset between the pivots and the aim axis.

#include <span>

#include "platform/anim/Skeleton.h"

namespace eng {

struct AimBone {
    BonePose world;        // in: the animated world transform; out: the solved one
    float weight = 1;      // 0..1, the share of the remaining turn this bone takes each pass
    float maxAngle = 180;  // degrees this bone may turn from its unsolved pose
};

class AimSolver {
public:
    static constexpr int kMaxBones = 16;

    Vec3 target;                     // world position
    Vec3 aimAxis = Vec3::Forward();  // direction local to the last bone of the chain
    float weight = 1;                // 0 = the unsolved pose, 1 = fully solved
    int iterations = 4;              // passes at most
    float tolerance = 0.1f;          // degrees of aim error at which the passes stop early

    // `chain` lists ancestors first: each bone is an ancestor (not necessarily the parent) of the
    // next, at most kMaxBones. Allocates nothing.
    void Solve(std::span<AimBone> chain) const { Solve(chain, weight); }
    void Solve(std::span<AimBone> chain, float weightOverride) const;

    // Degrees between the chain's aim axis and the direction from its last bone to the target.
    float AimError(std::span<const AimBone> chain) const;
};

// Switches an AimSolver on and off. Disabled, it leaves the pose untouched; enabling blends the
// solution in over blendInTime.
class AimController {
public:
    AimSolver solver;
    float blendInTime = 0.2f;  // seconds

    void SetEnabled(bool on);
    bool Enabled() const { return enabled; }
    // The weight the last Update solved with: the solver's weight times the blend-in.
    float CurrentWeight() const { return enabled ? solver.weight * blend : 0.0f; }

    // dt: seconds of the clock the character animates on. Call after the animation pose is applied.
    void Update(float dt, std::span<AimBone> chain);

private:
    bool enabled = false;
    float blend = 0;
};

}  // namespace eng

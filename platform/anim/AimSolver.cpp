/*
 * Turns a chain of bones over several passes until an axis of the last one points at the target.
 * Solve splits the world poses into transforms relative to the previous chain bone, changes only
 * their rotations, and rebuilds the world poses through Forward after each bone, so the next bone
 * works on a chain that has already moved. AimController scales the solver's weight by a blend
 * that grows with each Update while it is enabled.
 */
#include "platform/anim/AimSolver.h"

#include <array>
#include <cassert>

namespace eng {

namespace {

using Chain = std::array<BonePose, AimSolver::kMaxBones>;

// World transforms from locals relative to the previous chain bone (the first bone's local is world).
void Forward(const Chain& local, Chain& world, int from, int n) {
    for (int j = from; j < n; ++j) {
        if (j == 0) {
            world[0] = local[0];
        } else {
            world[j] = {world[j - 1].position + world[j - 1].rotation * local[j].position,
                        (world[j - 1].rotation * local[j].rotation).Normalized()};
        }
    }
}

float ErrorOf(const BonePose& last, Vec3 axis, Vec3 target) {
    Vec3 toTarget = target - last.position;
    // A target on top of the last bone gives no direction, so it counts as aimed and the passes
    // stop.
    if (toTarget.SqrLength() < 1e-10f) return 0.0f;
    return Angle(last.rotation * axis, toTarget);
}

}  // namespace

float AimSolver::AimError(std::span<const AimBone> chain) const {
    return chain.empty() ? 0.0f : ErrorOf(chain.back().world, aimAxis, target);
}

void AimSolver::Solve(std::span<AimBone> chain, float w) const {
    int n = static_cast<int>(chain.size());
    assert(n <= kMaxBones && "aim chain too long");
    if (n == 0 || n > kMaxBones || w <= 0.0f || aimAxis.SqrLength() < 1e-12f) return;

    Chain unsolved, local, world;
    for (int i = 0; i < n; ++i) {
        world[i] = chain[i].world;
        if (i == 0) {
            unsolved[0] = world[0];
        } else {
            Quat inv = world[i - 1].rotation.Inverse();
            unsolved[i] = {inv * (world[i].position - world[i - 1].position),
                           (inv * world[i].rotation).Normalized()};
        }
    }
    local = unsolved;

    for (int pass = 0; pass < iterations; ++pass) {
        if (ErrorOf(world[n - 1], aimAxis, target) <= tolerance) break;
        for (int i = 0; i < n; ++i) {
            Vec3 origin = world[n - 1].position;
            Vec3 aim = (world[n - 1].rotation * aimAxis).Normalized();
            Vec3 pivot = world[i].position;
            // Turn the point of the aim ray that lies as far as the target onto the target.
            Vec3 from = origin + aim * Distance(target, origin) - pivot;
            Vec3 to = target - pivot;
            if (from.SqrLength() < 1e-10f || to.SqrLength() < 1e-10f) continue;
            Quat turn = Slerp(Quat::Identity(), Quat::FromToRotation(from, to), chain[i].weight);
            Quat solvedWorld = turn * world[i].rotation;
            Quat solvedLocal = i == 0 ? solvedWorld : world[i - 1].rotation.Inverse() * solvedWorld;
            // The limit is measured from the unsolved local rotation, not from the previous pass,
            // so the passes together cannot exceed maxAngle.
            local[i].rotation =
                RotateTowards(unsolved[i].rotation, solvedLocal.Normalized(), chain[i].maxAngle);
            Forward(local, world, i, n);
        }
    }

    if (w < 1.0f) {
        // Rotations are blended locally and the world poses rebuilt, which keeps the distances
        // between bones; blending world positions would shorten them.
        for (int i = 0; i < n; ++i) local[i].rotation = Slerp(unsolved[i].rotation, local[i].rotation, w);
        Forward(local, world, 0, n);
    }
    for (int i = 0; i < n; ++i) chain[i].world = world[i];
}

void AimController::SetEnabled(bool on) {
    if (on && !enabled) blend = 0;
    enabled = on;
}

void AimController::Update(float dt, std::span<AimBone> chain) {
    if (!enabled) return;
    // With blendInTime 0.2 and dt 0.05 the blend goes 0.25, 0.5, 0.75, 1. A blendInTime of zero or
    // less gives full weight at once.
    blend = blendInTime > 0 ? std::min(1.0f, blend + dt / blendInTime) : 1.0f;
    solver.Solve(chain, solver.weight * blend);
}

}  // namespace eng

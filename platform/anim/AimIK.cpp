/*
 * Turns a chain of bones so that an axis points at a target. The component is tracked by the
 * world's AnimationService from creation to destruction and added to it only while enabled. Solve
 * copies the bones' world poses into a chain, has the solver work on that copy, directly or
 * through a controller, and writes the rotations back. Validate gates each solve with a stored
 * verdict, which Forget drops when it clears a bone.
 */
#include "platform/anim/AimIK.h"

#include "platform/anim/AimControllerComponent.h"
#include "platform/anim/AnimationService.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void AimIKBone::Describe(TypeBuilder<AimIKBone>& t) {
    t.Field("bone", &AimIKBone::bone)
        .Field("weight", &AimIKBone::weight)
        .Field("maxAngle", &AimIKBone::maxAngle);
}

void AimIK::Describe(TypeBuilder<AimIK>& t) {
    t.Field("bones", &AimIK::bones)
        .Field("axis", &AimIK::axis)
        .Field("target", &AimIK::target)
        .Field("targetPosition", &AimIK::targetPosition)
        .Field("weight", &AimIK::weight)
        .Field("iterations", &AimIK::iterations)
        .Field("tolerance", &AimIK::tolerance);
}

void AimIK::OnCreate() {
    service = &AnimationService::Of(GetWorld());
    service->Track(this);
}

void AimIK::OnEnable() {
    if (!service) service = &AnimationService::Of(GetWorld());
    service->Add(this);
}

void AimIK::OnDisable() {
    if (service) service->Remove(this);
    lastWeight = 0;
}

void AimIK::OnDestroy() {
    if (controller && controller->ik == this) controller->ik = nullptr;
    controller = nullptr;
    if (service) service->Untrack(this);
}

void AimIK::Forget(const Object& object) {
    if (target == &object) {
        // Keeps the last position, so the aim holds that point instead of jumping to an older
        // targetPosition.
        targetPosition = object.Position();
        target = nullptr;
    }
    for (AimIKBone& b : bones)
        if (b.bone == &object) {
            b.bone = nullptr;
            // Makes the next solve validate again, find the empty bone and stop before it is
            // dereferenced.
            checked = false;
        }
}

Vec3 AimIK::TargetPoint() const {
    return target ? target->Position() : targetPosition;
}

bool AimIK::Validate() {
    // The verdict is kept, so a bad chain warns once and not at every solve.
    if (checked) return valid;
    checked = true;
    // Only a failing check spells out where it is.
    auto where = [this] { return "AimIK on '" + GetObject().Name() + "': "; };
    if (bones.empty()) {
        Log::Warning("anim", where() + "no bones to aim");
        return valid = false;
    }
    if (static_cast<int>(bones.size()) > AimSolver::kMaxBones) {
        Log::Warning("anim", where() + std::to_string(bones.size()) + " bones, at most " +
                                 std::to_string(AimSolver::kMaxBones));
        return valid = false;
    }
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (!bones[i].bone) {
            Log::Warning("anim", where() + "bone " + std::to_string(i) + " names no object");
            return valid = false;
        }
        // A bone may lie several levels below the one before it; spine then head passes, head then
        // spine fails. The write-back in Solve depends on this order.
        if (i > 0 && !bones[i].bone->IsDescendantOf(bones[i - 1].bone)) {
            Log::Warning("anim", where() + "'" + bones[i].bone->Name() + "' is not below '" +
                                     bones[i - 1].bone->Name() + "'");
            return valid = false;
        }
    }
    chainLength = static_cast<int>(bones.size());
    return valid = true;
}

void AimIK::Solve(float dt) {
    // Cleared first, so each early return below reports a weight of 0.
    lastWeight = 0;
    if (!Validate()) return;
    AimSolver solver;
    solver.target = TargetPoint();
    solver.aimAxis = axis;
    solver.weight = weight;
    solver.iterations = iterations;
    solver.tolerance = tolerance;
    for (int i = 0; i < chainLength; ++i) {
        const Object& bone = *bones[i].bone;
        chain[i].world = {bone.Position(), bone.Rotation()};
        chain[i].weight = bones[i].weight;
        chain[i].maxAngle = bones[i].maxAngle;
    }
    std::span<AimBone> span(chain, chainLength);
    if (controller) {
        // A disabled controller leaves the pose alone and restarts its blend when enabled again.
        if (!controller->IsActiveAndEnabled()) return;
        // Handed over at every solve, so a moved target or a changed weight counts at once while
        // the controller's blend carries on.
        controller->control.solver = solver;
        controller->control.Update(dt, span);
        lastWeight = controller->control.CurrentWeight();
    } else {
        solver.Solve(span);
        lastWeight = weight;
    }
    // At zero weight the bones keep the pose they had, without even a rewrite of the same
    // rotations.
    if (lastWeight <= 0) return;
    // Ancestors first, so each bone's world rotation is set after its ancestors have moved.
    for (int i = 0; i < chainLength; ++i) bones[i].bone->SetRotation(chain[i].world.rotation);
}

}  // namespace eng

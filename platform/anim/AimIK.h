#pragma once
// AimIK: turns a chain of bone objects (spine, chest, upper arm, weapon or hand) so that an axis of
// the last one points at a target (AimSolver.h), over the animated pose.
//
// Runs each frame in SystemPhase::LateSystems with the game delta, after the Animators have posed
// their bones, and writes the solved world rotations back to the bone objects; the Animator poses
// them afresh the next frame, so nothing accumulates. While disabled the pose is left alone.
//
// With an AimController component attached (AimControllerComponent.h), that controller decides:
// disabled it leaves the pose alone, enabling it blends the solution in.
//
// The chain lists ancestors first: each bone must be an ancestor (not necessarily the parent) of the
// next, at most AimSolver::kMaxBones. A chain that breaks this (or names no object) warns once and
// is not solved.

#include <vector>

#include "platform/anim/AimSolver.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class AimControllerComponent;
class AnimationService;
template <typename T>
class TypeBuilder;

// One bone of the chain, as content gives it.
struct AimIKBone {
    Object* bone = nullptr;
    float weight = 1;      // 0..1, the share of the remaining turn this bone takes each pass
    float maxAngle = 180;  // degrees it may turn away from its animated rotation

    static void Describe(TypeBuilder<AimIKBone>& t);
};

class AimIK : public Component {
public:
    std::vector<AimIKBone> bones;  // ancestors first
    Vec3 axis = Vec3::Forward();   // the aim direction local to the last bone
    Object* target = nullptr;      // followed each frame when set
    Vec3 targetPosition;           // world position aimed at while `target` is null
    float weight = 1;              // 0 = the animated pose, 1 = fully solved
    int iterations = 4;
    float tolerance = 0.1f;  // degrees of aim error at which the passes stop early

    static void Describe(TypeBuilder<AimIK>& t);

    // Where the chain aims this frame: the target object's position, else targetPosition.
    Vec3 TargetPoint() const;
    // The weight the last solve used (the controller's blend included); 0 when nothing was solved.
    float LastWeight() const { return lastWeight; }
    AimControllerComponent* Controller() const { return controller; }

    // One solve over the current pose; dt (game seconds) drives the controller's blend-in. The
    // AnimationService calls this; tests may too.
    void Solve(float dt);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AimControllerComponent;
    friend class AnimationService;

    // The object is being torn down: a lost bone stops the solver (with a warning), a lost target
    // leaves the aim where the target was.
    void Forget(const Object& object);

    bool Validate();

    AnimationService* service = nullptr;
    AimControllerComponent* controller = nullptr;
    AimBone chain[AimSolver::kMaxBones];
    int chainLength = 0;
    float lastWeight = 0;
    bool checked = false;
    bool valid = false;
};

}  // namespace eng

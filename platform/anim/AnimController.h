#pragma once
// The run-time instance of an animation controller on one skeleton.
//
// Update(dt), in this order:
//   1. entry hooks of the default state, on the first Update after construction or Reset;
//   2. time: the current state (and the state being faded in) advance by dt × speed × the speed
//      parameter, divided by the state's length, giving normalised time (1 = one pass of the clip;
//      it keeps growing on a looping clip); a finished cross-fade makes its target current;
//   3. transitions, at most one per Update: any-state transitions first, then the current state's,
//      each list in authored order; the first whose conditions (and exit time) hold fires. While a
//      cross-fade runs only any-state transitions are checked; one that fires interrupts the fade
//      from the pose shown at that moment. A fired transition clears the triggers of its conditions
//      and runs the entry hooks of its target before Update returns;
//   4. the pose: the current state's clip sampled over the rest pose, blended toward the target's
//      during a cross-fade.
// A steady Update allocates nothing. Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/anim/AnimControllerDef.h"

namespace eng {

class AnimController;

// Told when a state is entered: the game attaches behaviour to states this way. Runs inside
// AnimController::Update; it may set parameters (read from the next Update on) but must not Reset the
// controller or add or remove listeners.
class AnimStateListener {
public:
    virtual void OnStateEnter(AnimController& controller, const AnimState& state) = 0;

protected:
    ~AnimStateListener() = default;
};

class AnimController {
public:
    AnimController(std::shared_ptr<const AnimControllerDef> definition,
                   std::shared_ptr<const Skeleton> skeleton);

    const AnimControllerDef& Definition() const { return *def; }
    const Skeleton& GetSkeleton() const { return *skeleton; }
    AnimParameters& Parameters() { return params; }
    const AnimParameters& Parameters() const { return params; }

    void SetTrigger(std::string_view name) { params.SetTrigger(name); }
    void ResetTrigger(std::string_view name) { params.ResetTrigger(name); }
    void SetBool(std::string_view name, bool value) { params.SetBool(name, value); }
    void SetInteger(std::string_view name, int value) { params.SetInteger(name, value); }
    void SetFloat(std::string_view name, float value) { params.SetFloat(name, value); }

    // Hooks for one state; false (and a warning) for an unknown state name.
    bool AddStateListener(std::string_view stateName, AnimStateListener* listener);
    // Hooks for every state.
    void AddAnyStateListener(AnimStateListener* listener);
    // Removes every registration of the listener.
    void RemoveStateListener(AnimStateListener* listener);

    // dt: seconds of the clock the owner animates on (game time for characters); not negative.
    void Update(float dt);
    // Back to the default state at time 0 with the default parameter values; the default state's
    // entry hooks run again at the next Update.
    void Reset();

    // The local pose after the last Update (or the default state's first frame after Reset).
    const Pose& LocalPose() const { return output; }

    // Inspection. During a cross-fade the current state is the one being left.
    const AnimState& CurrentState() const { return def->states[current]; }
    std::string_view CurrentStateName() const { return CurrentState().name; }
    std::uint32_t CurrentStateHash() const { return CurrentState().hash; }
    float NormalizedTime() const { return currentTime; }
    bool IsInTransition() const { return next >= 0; }
    // The state being faded in, or null.
    const AnimState* NextState() const { return next >= 0 ? &def->states[next] : nullptr; }
    float NextNormalizedTime() const { return nextTime; }
    // 0..1 through the running cross-fade; 0 when none runs.
    float TransitionProgress() const;

private:
    struct StateBindings {
        int first = 0;
        int count = 0;
    };
    struct Registration {
        int state;  // -1: every state
        AnimStateListener* listener;
    };

    float StateLength(int state) const;
    float StateSpeed(int state) const;
    // The blend segment of a blend state: first child index and weight of the one after it.
    std::pair<int, float> BlendSegment(const AnimState& state) const;
    void SampleState(int state, float normalizedTime, Pose& pose);
    bool ConditionsHold(const AnimTransition& transition, float sourceTime) const;
    bool TryTransitions(const std::vector<int>& list, bool anyState);
    void Fire(const AnimTransition& transition);
    void NotifyEnter(int state);
    void WritePose();

    std::shared_ptr<const AnimControllerDef> def;
    std::shared_ptr<const Skeleton> skeleton;
    AnimParameters params;
    std::vector<ClipBinding> bindings;
    std::vector<StateBindings> stateBindings;
    std::vector<Registration> listeners;

    int current = 0;
    float currentTime = 0;
    int next = -1;
    float nextTime = 0;
    float fadeElapsed = 0;
    float fadeDuration = 0;
    bool sourceFrozen = false;  // an interrupted fade blends from `frozen` instead of `current`
    bool enterPending = true;

    Pose output, source, target, scratch, frozen;
};

}  // namespace eng

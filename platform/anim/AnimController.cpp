/*
 * Runs a controller definition on one skeleton and leaves a blended local pose in output. Update
 * advances normalised times, then TryTransitions tests candidates with ConditionsHold and passes
 * the first match to Fire, which changes the current and next states and tells listeners.
 * WritePose then samples whatever state that left. A negative next means no cross-fade is running,
 * and sourceFrozen swaps the live source pose for a stored one. Clip bindings are laid out once at
 * construction, so the definition's states and blend children must keep their order and number
 * afterwards.
 */
#include "platform/anim/AnimController.h"

#include <algorithm>
#include <cassert>

#include "platform/anim/AnimHash.h"
#include "platform/core/Log.h"

namespace eng {

int AnimControllerDef::FindState(std::string_view stateName) const {
    std::uint32_t h = AnimHash(stateName);
    // The hash rejects most states cheaply; the name comparison settles collisions.
    for (int i = 0; i < static_cast<int>(states.size()); ++i)
        if (states[i].hash == h && states[i].name == stateName) return i;
    return -1;
}

void AnimControllerDef::AddTransition(AnimTransition transition) {
    // Taken before the push, so it equals the slot the transition is about to get. The source
    // state must already exist, because its own list is indexed below.
    int index = static_cast<int>(transitions.size());
    if (transition.from == AnimTransition::kAnyState) {
        anyStateTransitions.push_back(index);
    } else {
        states[transition.from].transitions.push_back(index);
    }
    transitions.push_back(std::move(transition));
}

AnimController::AnimController(std::shared_ptr<const AnimControllerDef> definition,
                               std::shared_ptr<const Skeleton> skel)
    : def(std::move(definition)), skeleton(std::move(skel)), params(def->parameters) {
    assert(!def->states.empty() && "a controller needs a state");
    for (const AnimState& state : def->states) {
        // Each state owns a consecutive run of bindings, blend children in definition order, so
        // SampleState can reach child i at first + i.
        StateBindings sb{static_cast<int>(bindings.size()), 0};
        if (state.clip) bindings.emplace_back(*state.clip, *skeleton);
        for (const BlendChild& child : state.blend) bindings.emplace_back(*child.clip, *skeleton);
        sb.count = static_cast<int>(bindings.size()) - sb.first;
        stateBindings.push_back(sb);
    }
    const Pose& rest = skeleton->RestPose();
    // Gives every buffer the skeleton's size up front; the later std::copy calls overwrite
    // elements and cannot grow a pose.
    output = source = target = scratch = frozen = rest;
    Reset();
}

bool AnimController::AddStateListener(std::string_view stateName, AnimStateListener* listener) {
    int state = def->FindState(stateName);
    if (state < 0) {
        Log::Warning("anim", "controller '" + def->name + "': no state '" + std::string(stateName) +
                                 "' to hook a listener to");
        return false;
    }
    listeners.push_back({state, listener});
    return true;
}

void AnimController::AddAnyStateListener(AnimStateListener* listener) {
    listeners.push_back({-1, listener});
}

void AnimController::RemoveStateListener(AnimStateListener* listener) {
    std::erase_if(listeners, [listener](const Registration& r) { return r.listener == listener; });
}

void AnimController::Reset() {
    params.ResetToDefaults();
    current = def->defaultState;
    currentTime = 0;
    next = -1;
    nextTime = fadeElapsed = fadeDuration = 0;
    sourceFrozen = false;
    // Entry hooks wait for the next Update, but the pose is written now, so LocalPose is valid
    // straight away.
    enterPending = true;
    WritePose();
}

float AnimController::TransitionProgress() const {
    if (next < 0) return 0;
    return fadeDuration > 0 ? std::min(1.0f, fadeElapsed / fadeDuration) : 1.0f;
}

// Needs at least one child, and both callers check that. With thresholds 0, 2, 6 and a value of 3,
// the loop stops at child 1 and the weight is (3 - 2) / 4 = 0.25. Outside the range the end child
// plays alone with weight 0, which keeps callers from reading a child past the last.
std::pair<int, float> AnimController::BlendSegment(const AnimState& state) const {
    const auto& children = state.blend;
    int n = static_cast<int>(children.size());
    float v = params.GetFloat(state.blendParam);
    if (n == 1 || v <= children.front().threshold) return {0, 0.0f};
    if (v >= children.back().threshold) return {n - 1, 0.0f};
    int i = 0;
    while (i + 2 < n && v >= children[i + 1].threshold) ++i;
    float span = children[i + 1].threshold - children[i].threshold;
    return {i, span > 0 ? (v - children[i].threshold) / span : 0.0f};
}

float AnimController::StateLength(int s) const {
    const AnimState& state = def->states[s];
    if (state.clip) return state.clip->length;
    if (!state.blend.empty()) {
        auto [i, w] = BlendSegment(state);
        float a = state.blend[i].clip->length;
        // Blended length keeps the children in phase: clips of 1.0 s and 0.6 s at weight 0.25 make
        // a 0.9 s pass.
        return w > 0 ? Lerp(a, state.blend[i + 1].clip->length, w) : a;
    }
    // Without a clip, normalised time simply counts seconds scaled by speed, so exit times still
    // work.
    return 1.0f;
}

float AnimController::StateSpeed(int s) const {
    const AnimState& state = def->states[s];
    return state.speed * (state.speedParam.Valid() ? params.GetFloat(state.speedParam) : 1.0f);
}

void AnimController::SampleState(int s, float normalizedTime, Pose& pose) {
    const AnimState& state = def->states[s];
    // Starting from the rest pose keeps values of an earlier sample out of whatever the clip does
    // not write.
    std::copy(skeleton->RestPose().begin(), skeleton->RestPose().end(), pose.begin());
    const StateBindings& sb = stateBindings[s];
    if (state.clip) {
        // Time is not wrapped here: 2.25 passes of a 0.8 s clip are handed over as 1.8 s.
        bindings[sb.first].Sample(normalizedTime * state.clip->length, pose);
    } else if (!state.blend.empty()) {
        auto [i, w] = BlendSegment(state);
        const ClipBinding& a = bindings[sb.first + i];
        a.Sample(normalizedTime * a.Clip()->length, pose);
        if (w > 0) {
            const ClipBinding& b = bindings[sb.first + i + 1];
            std::copy(skeleton->RestPose().begin(), skeleton->RestPose().end(), scratch.begin());
            b.Sample(normalizedTime * b.Clip()->length, scratch);
            // The result overwrites the first input, so BlendPoses must allow that. The pose
            // argument must never be scratch itself.
            BlendPoses(pose, scratch, w, pose);
        }
    }
}

// Only reads parameters; triggers stay set until Fire, so a transition that fails on another
// condition does not use them up. With no conditions and no exit time it holds at once.
bool AnimController::ConditionsHold(const AnimTransition& t, float sourceTime) const {
    if (t.hasExitTime && sourceTime < t.exitTime) return false;
    for (const AnimCondition& c : t.conditions) {
        switch (c.op) {
            case AnimConditionOp::Set:
            case AnimConditionOp::True:
                if (!params.GetBool(c.param)) return false;
                break;
            case AnimConditionOp::False:
                if (params.GetBool(c.param)) return false;
                break;
            case AnimConditionOp::Equals:
                if (params.GetInteger(c.param) != static_cast<int>(c.value)) return false;
                break;
            case AnimConditionOp::NotEquals:
                if (params.GetInteger(c.param) == static_cast<int>(c.value)) return false;
                break;
            case AnimConditionOp::Greater:
                // Written as a negated comparison so that a NaN parameter fails the condition, as
                // an equal value does.
                if (!(params.GetFloat(c.param) > c.value)) return false;
                break;
            case AnimConditionOp::Less:
                if (!(params.GetFloat(c.param) < c.value)) return false;
                break;
        }
    }
    return true;
}

bool AnimController::TryTransitions(const std::vector<int>& list, bool anyState) {
    // The state an any-state transition would leave: the one being faded in, if any.
    int shown = next >= 0 ? next : current;
    float shownTime = next >= 0 ? nextTime : currentTime;
    for (int index : list) {
        const AnimTransition& t = def->transitions[index];
        if (anyState && t.to == shown && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t, anyState ? shownTime : currentTime)) {
            Fire(t);
            return true;
        }
    }
    return false;
}

void AnimController::Fire(const AnimTransition& t) {
    for (const AnimCondition& c : t.conditions)
        if (c.op == AnimConditionOp::Set) params.ResetTrigger(c.param);
    if (next >= 0) {
        // Interrupted fade: keep what is on screen as the source.
        std::copy(output.begin(), output.end(), frozen.begin());
        sourceFrozen = true;
        // If a fade from A to B is interrupted by C, B becomes current and C next, while the blend
        // starts from the frozen mix of A and B.
        current = next;
        currentTime = nextTime;
        next = -1;
    }
    if (t.duration > 0) {
        if (!sourceFrozen && t.to == current) {
            // Restarting the shown state: fade from its pose as it is now.
            std::copy(output.begin(), output.end(), frozen.begin());
            sourceFrozen = true;
        }
        next = t.to;
        nextTime = 0;
        fadeElapsed = 0;
        fadeDuration = t.duration;
    } else {
        current = t.to;
        currentTime = 0;
        // An instant switch drops any pose frozen by the interruption above.
        sourceFrozen = false;
    }
    // Runs last, so listeners already see the new state and cleared triggers.
    NotifyEnter(t.to);
}

void AnimController::NotifyEnter(int state) {
    // Listeners must not register or unregister while being told; index so that is at least safe.
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        Registration r = listeners[i];
        if (r.state < 0 || r.state == state) r.listener->OnStateEnter(*this, def->states[state]);
    }
}

void AnimController::Update(float dt) {
    assert(dt >= 0);
    if (enterPending) {
        enterPending = false;
        NotifyEnter(current);
    }
    // For example, 0.1 s at speed 2 in a 0.8 s state adds 0.25.
    currentTime += dt * StateSpeed(current) / StateLength(current);
    if (next >= 0) {
        nextTime += dt * StateSpeed(next) / StateLength(next);
        fadeElapsed += dt;
        // Finishing the fade before transitions are tested lets the new current state's own
        // transitions fire in this same Update.
        if (fadeElapsed >= fadeDuration) {
            current = next;
            currentTime = nextTime;
            next = -1;
            sourceFrozen = false;
        }
    }
    // Short-circuiting limits an Update to one transition.
    if (!TryTransitions(def->anyStateTransitions, true) && next < 0)
        TryTransitions(def->states[current].transitions, false);
    WritePose();
}

void AnimController::WritePose() {
    if (next < 0) {
        SampleState(current, currentTime, output);
        return;
    }
    if (!sourceFrozen) SampleState(current, currentTime, source);
    SampleState(next, nextTime, target);
    // Just after a transition fires the weight is 0, so the pose starts at the source without a
    // jump; 0.05 s into a 0.2 s fade it is 0.25.
    BlendPoses(sourceFrozen ? frozen : source, target, TransitionProgress(), output);
}

}  // namespace eng

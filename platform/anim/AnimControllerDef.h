#pragma once
// The shared, read-only definition of an animation controller: parameters with defaults, states and
// transitions. Loaded from content (AnimContent.h) or built in code; AnimController runs it.
// One layer: every state drives the whole skeleton.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimClip.h"
#include "platform/anim/AnimParameters.h"

namespace eng {

enum class AnimConditionOp {
    Set,        // trigger is set (consumed when the transition fires)
    True,       // bool
    False,      // bool
    Equals,     // int
    NotEquals,  // int
    Greater,    // int or float, strictly
    Less,       // int or float, strictly
};

struct AnimCondition {
    ParamId param;
    AnimConditionOp op = AnimConditionOp::Set;
    float value = 0;  // the threshold of Equals, NotEquals, Greater and Less
};

struct AnimTransition {
    static constexpr int kAnyState = -1;

    int from = kAnyState;  // state index, or kAnyState
    int to = 0;
    std::vector<AnimCondition> conditions;  // all must hold
    // When set, the transition also waits until the source state's normalised time (which keeps
    // growing past 1 on a looping clip) reaches exitTime.
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;  // cross-fade, seconds of controller time; 0 switches at once
    // Any-state transitions only: whether one may restart the state it leads to when that state is
    // already current or being faded in.
    bool canTransitionToSelf = false;
};

// One clip of a 1D blend, at the parameter value where it plays alone.
struct BlendChild {
    std::shared_ptr<const AnimClip> clip;
    float threshold = 0;
};

struct AnimState {
    std::string name;
    std::uint32_t hash = 0;
    // Either one clip, or a 1D blend of clips by a float parameter (children sorted by threshold).
    // Neither: the state holds the rest pose.
    std::shared_ptr<const AnimClip> clip;
    std::vector<BlendChild> blend;
    ParamId blendParam;
    float speed = 1;
    ParamId speedParam;            // float multiplier of speed, when valid
    std::vector<int> transitions;  // indices into AnimControllerDef::transitions, authored order
};

struct AnimControllerDef {
    std::string name;
    AnimParameters parameters;  // declarations and defaults
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::vector<int> anyStateTransitions;  // authored order
    int defaultState = 0;

    int FindState(std::string_view stateName) const;
    // Adds a transition and files it under its source state or under any state.
    void AddTransition(AnimTransition transition);
};

}  // namespace eng

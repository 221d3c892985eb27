#pragma once
// Behaviour attached to states of an Animator's controller: a component on the Animator's object or
// below it (the nearest Animator above it owns it) that is told each time its state is entered.
// `state` names the state, or "*" for every state; an unknown name warns once and is never entered.
// Only behaviours that are active and enabled are told.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace eng {

class Animator;
template <typename T>
class TypeBuilder;

class AnimStateBehaviour : public Component {
public:
    static constexpr const char* kAnyState = "*";

    std::string state = kAnyState;

    static void Describe(TypeBuilder<AnimStateBehaviour>& t);

    // Runs inside the Animator's update, just after the transition into `stateName` fired (or, for
    // the default state, at the first update after start or Reset). It may set parameters, which the
    // controller reads at its next update; it must not Reset the Animator.
    virtual void OnStateEnter(Animator& animator, std::string_view stateName) = 0;

    // The Animator this behaviour is attached to, or null.
    Animator* Owner() const { return owner; }

    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class Animator;
    Animator* owner = nullptr;
    int stateIndex = -2;  // -1: any state; -2: unresolved or unknown
};

}  // namespace eng

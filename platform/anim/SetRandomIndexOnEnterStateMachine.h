#pragma once
// Rolls an integer parameter each time its state is entered, so that characters sharing one
// controller do not all pick the same variant (a crowd that dances in step looks wrong).
// Content names this type as is; like the other designer helpers it lives outside the engine
// namespace.

#include <string>
#include <string_view>

#include "platform/anim/AnimStateBehaviour.h"

class SetRandomIndexOnEnterStateMachine : public eng::AnimStateBehaviour {
public:
    int animCount = 6;                         // the index is drawn from 0 .. animCount - 1
    std::string paramName = "CustomIdleType";  // an int parameter of the controller

    static void Describe(eng::TypeBuilder<SetRandomIndexOnEnterStateMachine>& t);

    // Sets `paramName` to eng::Random::Range(0, animCount) (0 when animCount < 1).
    void OnStateEnter(eng::Animator& animator, std::string_view stateName) override;
};

/*
 * Writes a fresh random integer into a controller parameter whenever the Animator reports a
 * matching state entry.
 */
#include "platform/anim/SetRandomIndexOnEnterStateMachine.h"

#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

void SetRandomIndexOnEnterStateMachine::Describe(eng::TypeBuilder<SetRandomIndexOnEnterStateMachine>& t) {
    t.Base<eng::AnimStateBehaviour>()
        .Field("animCount", &SetRandomIndexOnEnterStateMachine::animCount)
        .Field("paramName", &SetRandomIndexOnEnterStateMachine::paramName);
}

void SetRandomIndexOnEnterStateMachine::OnStateEnter(eng::Animator& animator, std::string_view) {
    // With animCount 6 this gives 0 to 5. A wrong paramName warns once and sets nothing.
    animator.SetInteger(paramName, eng::Random::Range(0, animCount));
}

#include "platform/anim/AnimStateBehaviour.h"

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void AnimStateBehaviour::Describe(TypeBuilder<AnimStateBehaviour>& t) {
    t.Field("state", &AnimStateBehaviour::state);
}

void AnimStateBehaviour::OnCreate() {
    if (owner) return;
    // An Animator created after this one adopts it in its own OnCreate.
    if (Animator* animator = GetObject().GetComponentInParent<Animator>()) animator->AddBehaviour(this);
}

void AnimStateBehaviour::OnDestroy() {
    if (owner) owner->RemoveBehaviour(this);
}

}  // namespace eng

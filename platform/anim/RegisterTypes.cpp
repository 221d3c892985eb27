/*
 * Registers the module's components and one record type under the names content uses, and adds the
 * check for animation folders.
 */
#include "platform/anim/RegisterTypes.h"

#include "platform/anim/AimControllerComponent.h"
#include "platform/anim/AimIK.h"
#include "platform/anim/AnimContentCheck.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SetRandomIndexOnEnterStateMachine.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/TypeRegistry.h"

namespace eng::anim {

// The strings are the registered names and may differ from the class: AimControllerComponent goes
// by AimController.
void RegisterTypes() {
    // AnimStateBehaviour is described for the behaviours built on it; content never makes one.
    TypeRegistry::RegisterComponent<AimControllerComponent>("AimController");
    TypeRegistry::RegisterRecord<AimIKBone>("AimIKBone");
    TypeRegistry::RegisterComponent<AimIK>("AimIK");
    TypeRegistry::RegisterComponent<Animator>("Animator");
    // The leading colons pick the class from the global namespace, where it is declared.
    TypeRegistry::RegisterComponent<::SetRandomIndexOnEnterStateMachine>("SetRandomIndexOnEnterStateMachine");

    ContentLibrary::AddFolderCheck(&CheckAnimationFolder);
}

}  // namespace eng::anim

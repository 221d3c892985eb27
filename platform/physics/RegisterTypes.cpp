#include "platform/physics/RegisterTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Physics.h"

namespace eng::physics {

void RegisterTypes() {
    // Collider is described for the box, sphere and capsule; content never makes one.
    TypeRegistry::RegisterComponent<BoxCollider>("BoxCollider");
    TypeRegistry::RegisterComponent<SphereCollider>("SphereCollider");
    TypeRegistry::RegisterComponent<CapsuleCollider>("CapsuleCollider");
    TypeRegistry::RegisterComponent<RigidBody>("RigidBody");
}

}  // namespace eng::physics

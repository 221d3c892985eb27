/*
 * Registers the two camera components with the type registry, each under the same name as its
 * class.
 */
#include "platform/camera/RegisterTypes.h"

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/TypeRegistry.h"

namespace eng::camera {

void RegisterTypes() {
    TypeRegistry::RegisterComponent<MainCamera>("MainCamera");
    TypeRegistry::RegisterComponent<VirtualCamera>("VirtualCamera");
}

}  // namespace eng::camera

/*
 * Registers the component type WellKnown with the TypeRegistry under its own name.
 */
#include "platform/core/RegisterTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/WellKnown.h"

namespace eng::core {

void RegisterTypes() {
    TypeRegistry::RegisterComponent<WellKnown>("WellKnown");
}

}  // namespace eng::core

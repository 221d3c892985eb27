/*
 * Enters the light in the world's RenderService when enabled and takes it out when disabled.
 */
#include "platform/graphics/Light.h"

#include "platform/core/TypeRegistry.h"
#include "platform/graphics/RenderService.h"

namespace eng {

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("ambient", &Light::ambient);
}

void Light::OnEnable() {
    RenderService::Of(GetWorld()).Add(*this);
}

void Light::OnDisable() {
    // The lookup may give null here, and then there is no list to leave.
    if (RenderService* service = GetWorld().FindService<RenderService>()) service->Remove(*this);
}

}  // namespace eng

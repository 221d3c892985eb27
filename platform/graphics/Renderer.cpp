/*
 * Lists a renderer with its world's RenderService while it is enabled, and turns its material,
 * alpha and flash into a MeshDraw for the subclasses.
 */
#include "platform/graphics/Renderer.h"

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/graphics/RenderService.h"

namespace eng {

void Renderer::Describe(TypeBuilder<Renderer>& t) {
    t.Field("material", &Renderer::material).Field("castShadows", &Renderer::castShadows);
}

Renderer::~Renderer() = default;

void Renderer::SetSharedMaterial(Material* shared) {
    material = shared;
    // References from an earlier GetMaterial end here.
    own.reset();
}

Material& Renderer::GetMaterial() {
    if (!own) own = material ? std::make_unique<Material>(*material) : std::make_unique<Material>();
    return *own;
}

void Renderer::OnEnable() {
    RenderService::Of(GetWorld()).Add(*this);
}

void Renderer::OnDisable() {
    if (RenderService* service = GetWorld().FindService<RenderService>()) service->Remove(*this);
}

MeshDraw Renderer::MakeDraw(MeshId mesh, const glm::mat4& model, const Material* with) const {
    MeshDraw d;
    d.mesh = mesh;
    d.model = model;
    // Without a material the draw keeps MeshDraw's own defaults; alpha and flash still apply.
    if (with) {
        d.color = with->MainColor();
        d.picture = with->MainTexture();
    }
    d.color.a *= alpha;
    if (flash.a > 0) {
        float k = Clamp01(flash.a);
        // The flash leaves transparency alone: at flash alpha 0.25, a red of 0 under a flash red
        // of 1 becomes 0.25.
        d.color = {Lerp(d.color.r, flash.r, k), Lerp(d.color.g, flash.g, k), Lerp(d.color.b, flash.b, k),
                   d.color.a};
    }
    d.castShadows = castShadows;
    return d;
}

}  // namespace eng

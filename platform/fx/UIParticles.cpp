/*
 * Turns each live particle into one canvas image in the frame. OnCreate and OnEnable find the
 * particle system and mark it as drawn here, and Draw then reads its positions, colours and sizes
 * by a shared index.
 */
#include "platform/fx/UIParticles.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/render/RenderFrame.h"

namespace eng {

void UIParticles::Describe(TypeBuilder<UIParticles>& t) {
    t.Base<Graphic>().Field("particles", &UIParticles::particles).Field("picture", &UIParticles::picture);
}

void UIParticles::OnCreate() {
    raycastTarget = false;
    if (!particles) particles = GetObject().GetComponent<ParticleSystemComponent>();
    if (particles) particles->drawnOnCanvas = true;
    // An unknown name only warns; `resolved` keeps its default, the dot.
    if (auto p = Pictures::Find(picture))
        resolved = *p;
    else
        Log::Warning("content",
                     "UIParticles on " + GetObject().Name() + ": unknown picture \"" + picture + "\"");
}

void UIParticles::OnEnable() {
    // References may resolve after creation.
    if (!particles) particles = GetObject().GetComponent<ParticleSystemComponent>();
    // Marked again here, as the system may only have been found just now.
    if (particles) particles->drawnOnCanvas = true;
}

void UIParticles::Draw(RenderFrame& frame, const CanvasService::Node& node, std::uint32_t order) {
    if (!particles || particles->ParticleCount() == 0) return;
    const UiRect& r = node.rect;
    const UiAffine& m = node.toScreen;
    // Image rectangles are in screen units, so sizes need the transform's scale. The length of (a,
    // b) is not changed by rotation: a = 0, b = 2 still gives 2.
    float scale = std::sqrt(m.a * m.a + m.b * m.b);
    Vec3 origin = GetObject().Position();
    auto positions = particles->Positions();
    auto colors = particles->Colors();
    auto sizes = particles->Sizes();
    for (size_t i = 0; i < positions.size(); ++i) {
        Vec3 d = positions[i] - origin;
        // The particle's offset from the object is added to the rectangle's centre, then taken to
        // the screen.
        UiPoint at = m.Apply({r.x + r.width * 0.5f + d.x, r.y + r.height * 0.5f + d.y});
        float size = sizes[i] * scale;
        UiImage img;
        img.rect = {at.x - size * 0.5f, at.y - size * 0.5f, size, size};
        // The graphic's own colour tints each particle, and the node's alpha fades them along with
        // the canvas.
        img.color = {colors[i].r * color.r, colors[i].g * color.g, colors[i].b * color.b,
                     colors[i].a * color.a * node.alpha};
        img.picture = resolved;
        img.order = order;
        frame.images.push_back(img);
    }
}

}  // namespace eng

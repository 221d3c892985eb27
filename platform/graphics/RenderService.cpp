/*
 * Gathers a world's renderers, lights and contributors into one RenderFrame. Renderers and lights
 * enlist when enabled and leave when disabled, and Build fills the frame in a fixed order: camera,
 * light, renderers, contributors. The lists hold plain pointers, so whatever is listed must be
 * removed before it dies.
 */
#include "platform/graphics/RenderService.h"

#include <algorithm>

#include "platform/camera/CameraBrain.h"
#include "platform/core/Object.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Renderer.h"

namespace eng {

RenderService::RenderService(World& w) : world(w) {
    // A level: a few hundred props and characters' parts, bursts of particles, a full UI.
    frame.Reserve(2048, 8192, 512, 512, 256, 256);
    renderers.reserve(2048);
    lights.reserve(8);
    contributors.reserve(16);
    world.AddSystem(SystemPhase::Render, this, [this](float) {
        if (builtEachFrame) Build();
    });
}

RenderService::~RenderService() {
    world.RemoveSystems(this);
    for (Renderer* r : renderers) r->serviceSlot = -1;
}

void RenderService::AddContributor(const void* owner, Contributor contributor) {
    contributors.push_back({owner, std::move(contributor)});
}

void RenderService::RemoveContributors(const void* owner) {
    std::erase_if(contributors, [owner](const Entry& e) { return e.owner == owner; });
}

void RenderService::Reserve(std::size_t meshCount, std::size_t particleCount, std::size_t lineCount,
                            std::size_t imageCount, std::size_t textCount) {
    frame.Reserve(std::max(meshCount, frame.meshes.capacity()),
                  std::max(particleCount, frame.particles.capacity()),
                  std::max(lineCount, frame.lines.capacity()), std::max(imageCount, frame.images.capacity()),
                  std::max(textCount, frame.texts.capacity()), frame.bones.capacity());
}

void RenderService::Add(Renderer& renderer) {
    if (renderer.serviceSlot >= 0) return;
    renderer.serviceSlot = static_cast<int>(renderers.size());
    renderers.push_back(&renderer);
}

void RenderService::Remove(Renderer& renderer) {
    int slot = renderer.serviceSlot;
    if (slot < 0 || slot >= static_cast<int>(renderers.size()) || renderers[slot] != &renderer) return;
    // Order among renderers does not matter: swap the last one into the hole.
    renderers[slot] = renderers.back();
    // With A, B, C listed, removing A puts C in slot 0. If the renderer is itself the last, this
    // writes its own slot back, so the reset to -1 must come after.
    renderers[slot]->serviceSlot = slot;
    renderers.pop_back();
    renderer.serviceSlot = -1;
}

void RenderService::Add(Light& light) {
    // Adding a listed light again moves it to the end, where Build picks it, instead of listing it
    // twice.
    std::erase(lights, &light);
    lights.push_back(&light);
}

void RenderService::Remove(Light& light) {
    std::erase(lights, &light);
}

void RenderService::Build() {
    // Set before drawing, so a Frame call made from inside a Draw returns the frame as filled so
    // far instead of building again without end.
    builtAt = world.TimeData().frameCount;
    frame.Clear();
    frame.camera = CameraBrain::Of(world).ToRenderCamera();
    if (!lights.empty()) {
        const Light& l = *lights.back();
        Vec3 direction = l.GetObject().Forward();
        frame.light.direction = direction;
        frame.light.color = l.color;
        frame.light.intensity = std::max(l.intensity, 0.0f);
        frame.light.shadowStrength = Clamp01(l.shadowStrength);
        frame.ambient = l.ambient;
    }
    // Draw must not enable or disable renderers: that would change the list being walked.
    for (Renderer* r : renderers) r->Draw(frame, *this);
    for (Entry& e : contributors) e.fn(frame);
}

}  // namespace eng

#pragma once
// The world's drawing data: its RenderFrame holds the main camera from the CameraBrain, the newest
// enabled Light, every enabled renderer, then each contributor in the order they were added
// (particles, the UI canvas...). Nobody draws a headless run, so the frame is built only when asked
// for: by Frame(), once per world frame, or in every Render phase (the last of the frame) once a
// drawer says so with SetBuiltEachFrame. Frame() is what the window backend draws, together with
// Meshes(); it stays valid until the next frame's Render phase. Capacity is reserved up front, so a
// steady frame allocates nothing.

#include <functional>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/RenderFrame.h"

namespace eng {

class Renderer;
class Light;

class RenderService : public WorldService {
public:
    explicit RenderService(World& world);
    ~RenderService() override;

    static RenderService& Of(World& world) { return world.GetService<RenderService>(); }

    // The frame of the world's last frame, built now if it was not yet.
    const RenderFrame& Frame() {
        if (builtAt != world.TimeData().frameCount) Build();
        return frame;
    }
    // On: every frame's Render phase builds the frame (a window that draws each one).
    void SetBuiltEachFrame(bool on) { builtEachFrame = on; }
    MeshLibrary& Meshes() { return meshes; }
    const MeshLibrary& Meshes() const { return meshes; }

    // Appends to the frame after the renderers; called in the Render phase. The function must not
    // allocate in a steady frame (keep its lists reserved).
    using Contributor = std::function<void(RenderFrame& frame)>;
    void AddContributor(const void* owner, Contributor contributor);
    void RemoveContributors(const void* owner);

    // Grows the frame's lists (load time, not during a frame).
    void Reserve(std::size_t meshCount, std::size_t particleCount, std::size_t lineCount,
                 std::size_t imageCount, std::size_t textCount);

    // Rebuilds the frame now; the Render phase calls it.
    void Build();

    std::size_t RendererCount() const { return renderers.size(); }

    // Renderers and lights report their enabling here.
    void Add(Renderer& renderer);
    void Remove(Renderer& renderer);
    void Add(Light& light);
    void Remove(Light& light);

private:
    World& world;
    RenderFrame frame;
    long builtAt = -1;  // the world frame the frame was built in
    bool builtEachFrame = false;
    MeshLibrary meshes;
    std::vector<Renderer*> renderers;
    std::vector<Light*> lights;  // in enabling order; the last one lights the frame
    struct Entry {
        const void* owner;
        Contributor fn;
    };
    std::vector<Entry> contributors;
};

}  // namespace eng

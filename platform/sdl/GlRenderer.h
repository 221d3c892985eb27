#pragma once
// Draws a RenderFrame with OpenGL 3.3 core or OpenGL ES 3.0 (shaders in the ES 3.0 subset): a shadow map from
// the directional light, lit meshes instanced by mesh, see-through meshes back to front, particles,
// line ribbons, then the UI canvas. Meshes of the library are uploaded once. After the first frames
// of a given size, a frame allocates nothing. Needs a current OpenGL context; main thread only.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/MeshLibrary.h"
#include "platform/render/RenderFrame.h"
#include "platform/sdl/GlShader.h"
#include "platform/sdl/PictureAtlas.h"
#include "platform/sdl/TextCache.h"

namespace eng {

struct RenderStats {
    int drawCalls = 0;  // every glDraw* of the frame, shadow pass and UI included
    int meshDraws = 0;  // MeshDraw entries drawn
    int shadowCasters = 0;
    int textsRendered = 0;  // texts that had to be rasterised this frame (0 when steady)
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the shaders and the picture atlas. False (with a logged reason) if the context cannot.
    // Texts need a font; without one the rest still draws.
    bool Init();
    // The shadow map's side in texels (default 2048); takes effect at the next frame.
    void SetShadowMapSize(int texels) { shadowSize = texels; }
    // Where the game keeps its own font, looked at before the system's; call before Init.
    void SetFontFolder(std::string folder) { fontFolder = std::move(folder); }

    // Draws into the default framebuffer of `width` x `height` pixels.
    void Render(const RenderFrame& frame, const MeshLibrary& meshes, int width, int height);
    const RenderStats& Stats() const { return stats; }

    // The pixels of the default framebuffer as drawn so far, RGBA, top row first.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;

private:
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct MeshInstance {
        float model[16];
        float normal[9];
        float color[4];
        float cell[4];
    };
    struct UiInstance {
        float rect[4];
        float params[4];  // rotation (radians), fill, fill method, kind
        float color[4];
        float cell[4];
    };
    struct Run {
        MeshId mesh;
        std::uint32_t first, count, casters;
    };

    void SyncMeshes(const MeshLibrary& meshes);
    void EnsureShadowMap();
    glm::mat4 FitShadow(const RenderFrame& frame, const RenderCamera& camera);
    void BindInstances(const GpuMesh& mesh, std::uint32_t firstInstance);
    void DrawMeshes(const RenderFrame& frame, const RenderCamera& camera, const glm::mat4& lightViewProj);
    void DrawParticles(const RenderFrame& frame, const RenderCamera& camera);
    void DrawLines(const RenderFrame& frame, const RenderCamera& camera);
    void DrawUi(const RenderFrame& frame, int width, int height);
    void PrepareInstances(const RenderFrame& frame, const RenderCamera& camera);
    template <typename T>
    void Upload(GLuint buffer, std::size_t& capacityBytes, const std::vector<T>& data);

    GlShader lit, shadow, particle, line, ui;
    struct {
        GLint viewProjection, lightViewProjection, toLight, normalBias, atlas, shadowMap, lightColor, ambient,
            cameraPosition, fogColor, shadowStrength, shadowTexel, alphaCut, depthBias;
    } litUniforms{};
    GLint shadowLightViewProjection = -1;
    GLint particleViewProjection = -1, particleRight = -1, particleUp = -1;
    GLint lineViewProjection = -1, lineCamera = -1;
    GLint uiViewport = -1, uiTexture = -1;

    PictureAtlas atlas;
    TextCache texts;
    bool haveFont = false;
    std::string fontFolder;

    std::vector<GpuMesh> gpuMeshes;
    std::uint32_t meshGeneration = 0;
    GLuint quadVao = 0, quadBuffer = 0;
    GLuint instanceBuffer = 0, particleVao = 0, particleBuffer = 0, lineVao = 0, lineBuffer = 0, uiVao = 0,
           uiBuffer = 0;
    GLuint cornerBuffers[2] = {0, 0};
    std::size_t instanceBytes = 0, particleBytes = 0, lineBytes = 0, uiBytes = 0;

    int shadowSize = 2048, shadowAllocated = 0;
    GLuint shadowTexture = 0, shadowFbo = 0;
    float shadowTexelWorld = 0.02f, shadowDepthRange = 80.0f;  // of the last fitted shadow box

    // Per-frame scratch, reserved as frames grow and reused.
    std::vector<std::uint64_t> opaqueKeys, transparentKeys;
    std::vector<MeshInstance> instances;
    std::vector<Run> opaqueRuns, transparentRuns;
    std::vector<float> particleData, lineData;
    std::vector<UiInstance> uiData;
    struct UiBatch {
        GLuint texture;
        std::uint32_t first, count;
    };
    std::vector<UiBatch> uiBatches;

    RenderStats stats;
};

}  // namespace eng

#pragma once
// Draws a RenderFrame with OpenGL 3.3 core or OpenGL ES 3.0 (shaders in the ES 3.0 subset): a shadow map from
// the directional light, lit meshes instanced by mesh, see-through meshes back to front, particles,
// line ribbons (the 3D pass; below full scene scale into a smaller target of its own, then
// stretched over the game's area), then the UI canvas at full resolution. Meshes of the library are uploaded
// once. After the first frames of a given size, a frame allocates nothing. Needs a current OpenGL context;
// main thread only.

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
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
    int triangles = 0;      // every triangle sent to be drawn, shadow pass included
    int culled = 0;         // meshes outside both the view and the shadow's area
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
    // The shadow map's side in texels (default 1024); takes effect at the next frame.
    void SetShadowMapSize(int texels) { shadowSize = texels; }
    // Where the game keeps its own font, looked at before the system's; call before Init.
    void SetFontFolder(std::string folder) { fontFolder = std::move(folder); }
    // Where the baked picture atlas is kept between starts (empty: drawn at each); call before Init.
    void SetPictureCacheFile(std::filesystem::path file) { pictureCacheFile = std::move(file); }

    // Draws into the default framebuffer of `width` x `height` pixels.
    void Render(const RenderFrame& frame, const MeshLibrary& meshes, int width, int height);
    // A framebuffer wider than the game: the game's `width` columns start at `offsetX` of
    // `fullWidth`, and the bars on either side are black. Zero offset: the game fills it.
    void SetLetterbox(int offsetX, int fullWidth) {
        letterboxX = offsetX;
        framebufferWidth = fullWidth;
    }
    // The 3D pass's share of the resolution on each axis, clamped to [0.25, 1]; below 1 the picture
    // is stretched over the game's area, while the UI stays at full resolution. From the next frame.
    void SetSceneScale(float scale) { sceneScale = std::clamp(scale, 0.25f, 1.0f); }
    float SceneScale() const { return sceneScale; }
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
    // A run of instances of one drawn mesh: the first `casters` cast shadows, the first
    // `shadowOnly` of those are outside the view and only cast.
    struct Run {
        std::uint32_t mesh;
        std::uint32_t first, count, casters, shadowOnly;
        bool pictured;  // some instance shows a picture: drawn with lit
    };
    // What the camera and the shadow see this frame, for culling and level of detail.
    struct Visibility {
        glm::vec4 planes[6];
        glm::mat4 lightView{1.0f};
        glm::vec3 shadowLow{0.0f},
            shadowHigh{0.0f};  // the shadow's box in light space, casters' reach included
        bool shadows = false;
        Vec3 cameraPosition, cameraForward;
        float pixelsPerUnitAtOne = 1;  // screen pixels of one metre seen one metre away
    };

    void SyncMeshes(const MeshLibrary& meshes);
    GpuMesh UploadMesh(const MeshData& data);
    const GpuMesh& MeshFor(std::uint32_t drawMesh) const;
    std::uint32_t DetailFor(MeshId mesh, float pixelRadius) const;
    void EnsureShadowMap();
    bool EnsureSceneTarget(int width, int height);
    void ReleaseSceneTarget();
    void CopySceneToWindow(int width, int height);
    glm::mat4 FitShadow(const RenderFrame& frame, const RenderCamera& camera, Visibility& seen);
    bool ReceiverHeights(const RenderFrame& frame, const Visibility& seen, float farZ, float& low,
                         float& high) const;
    void BindInstances(const GpuMesh& mesh, std::uint32_t firstInstance);
    void DrawMeshes(const RenderFrame& frame, const RenderCamera& camera, const glm::mat4& lightViewProj);
    void DrawParticles(const RenderFrame& frame, const RenderCamera& camera);
    void DrawLines(const RenderFrame& frame, const RenderCamera& camera);
    void DrawUi(const RenderFrame& frame, int width, int height);
    void PrepareInstances(const RenderFrame& frame, const RenderCamera& camera, const Visibility& seen);
    template <typename T>
    void Upload(GLuint buffer, std::size_t& capacityBytes, const std::vector<T>& data);

    // Meshes without a picture use litSolid, which never discards, so the depth test can reject
    // hidden fragments before they are shaded; pictures with holes (faces) need lit.
    GlShader lit, litSolid, shadow, particle, line, ui, sceneCopy;
    struct LitUniforms {
        GLint viewProjection, lightViewProjection, toLight, normalBias, atlas, shadowMap, lightColor, ambient,
            cameraPosition, fogColor, shadowStrength, shadowTexel, alphaCut, depthBias;
    };
    LitUniforms litUniforms{}, solidUniforms{};
    GLint shadowLightViewProjection = -1;
    GLint particleViewProjection = -1, particleRight = -1, particleUp = -1;
    GLint lineViewProjection = -1, lineCamera = -1;
    GLint uiViewport = -1, uiTexture = -1;
    int letterboxX = 0, framebufferWidth = 0;

    PictureAtlas atlas;
    TextCache texts;
    bool haveFont = false;
    std::string fontFolder;
    std::filesystem::path pictureCacheFile;

    std::vector<GpuMesh> gpuMeshes;
    std::vector<float> meshRadii;  // of each library mesh: the farthest vertex from its origin
    struct Bounds {
        glm::vec3 centre{0.0f}, half{0.0f};
    };
    std::vector<Bounds> meshBounds;  // of each library mesh, in its own space
    // Lower-detail spheres and capsules for the sizes they are seen at, drawn under the ids
    // kDetailBase + i.
    static constexpr std::uint32_t kDetailBase = 0x10000;
    std::vector<GpuMesh> detailMeshes;
    std::uint32_t meshGeneration = 0;
    GLuint quadVao = 0, quadBuffer = 0;
    GLuint instanceBuffer = 0, particleVao = 0, particleBuffer = 0, lineVao = 0, lineBuffer = 0, uiVao = 0,
           uiBuffer = 0;
    GLuint cornerBuffers[2] = {0, 0};
    std::size_t instanceBytes = 0, particleBytes = 0, lineBytes = 0, uiBytes = 0;

    int shadowSize = 1024, shadowAllocated = 0;
    GLuint shadowTexture = 0, shadowFbo = 0;
    float shadowTexelWorld = 0.02f, shadowDepthRange = 80.0f;  // of the last fitted shadow box
    float shadowSide = 0;  // metres across the shadow box; kept while it still fits, so edges hold still

    float sceneScale = 1.0f;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;  // of the allocated scene target
    bool sceneTargetFailed = false;       // the driver refused one: the 3D pass draws straight in

    // Per-frame scratch, reserved as frames grow and reused.
    std::vector<std::uint64_t> opaqueKeys, transparentKeys;
    std::vector<MeshInstance> instances;
    std::vector<Run> opaqueRuns, transparentRuns;
    std::vector<std::uint32_t> transparentMeshes;  // the drawn mesh of each see-through frame entry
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

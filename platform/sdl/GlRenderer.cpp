/*
 * Draws a RenderFrame with instanced OpenGL calls. Init must succeed first: it builds the
 * programs, the shared quads and the picture atlas. Render then uploads new meshes, fits the
 * shadow box, sorts the meshes that matter into runs of instances, and draws shadows, solid
 * meshes, see-through meshes, particles, lines and UI in that order. The runs and the instance
 * buffer are filled once a frame and read by both the shadow and the lit pass. The GL context must
 * be current throughout, the destructor included.
 */
#include "platform/sdl/GlRenderer.h"

// Sections: set-up, meshes, shadow fitting, instance preparation, passes (shadow, lit, see-through,
// particles, lines, UI), read-back.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/common.hpp>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/matrix.hpp>
#include <glm/vector_relational.hpp>
#include <string>

#include "platform/core/Log.h"
#include "platform/sdl/Shaders.h"

namespace eng {

namespace {

// FitShadow takes the smaller of this and the camera's far clip. A larger value spreads the same
// shadow texels over more ground, so edges get coarser.
constexpr float kShadowDistance = 28.0f;  // metres ahead of the camera that get shadows
// Init writes these units into the programs' samplers once; the passes then just bind textures to
// them. The atlas unit also carries the scene copy and the UI's text textures.
constexpr GLuint kAtlasUnit = 0, kShadowUnit = 1;

void Store(float* out, const Color& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

glm::vec3 ToGlm(Vec3 v) {
    return {v.x, v.y, v.z};
}

// Records the attribute in the vertex array bound at the moment, reading from the buffer bound to
// GL_ARRAY_BUFFER at the moment, so both must be bound before the call. The offset is in bytes
// from the start of that buffer. A divisor of 1 moves on once per instance, 0 once per vertex.
void SetFloatAttribute(GLuint location, int components, GLsizei stride, std::size_t offset,
                       bool perInstance) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, perInstance ? 1 : 0);
}

}  // namespace

// ---- Set-up

GlRenderer::GlRenderer() = default;

// These are GL calls, so the context has to outlive the renderer.
GlRenderer::~GlRenderer() {
    for (GpuMesh& m : detailMeshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    for (GpuMesh& m : gpuMeshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    GLuint vaos[] = {quadVao, particleVao, lineVao, uiVao};
    glDeleteVertexArrays(4, vaos);
    GLuint buffers[] = {quadBuffer, instanceBuffer,   particleBuffer,  lineBuffer,
                        uiBuffer,   cornerBuffers[0], cornerBuffers[1]};
    glDeleteBuffers(7, buffers);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    ReleaseSceneTarget();
}

bool GlRenderer::Init() {
    // One fragment source gives two programs: lit has PICTURED defined, litSolid does not.
    // DrawMeshes picks between them by whether a run's pictures have a cell in the atlas.
    const std::string cutFragment = std::string("#define PICTURED 1\n") + shaders::kLitFragment;
    if (!lit.Build("lit", shaders::kLitVertex, cutFragment.c_str()) ||
        !litSolid.Build("lit solid", shaders::kLitVertex, shaders::kLitFragment) ||
        !shadow.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment) ||
        !particle.Build("particle", shaders::kParticleVertex, shaders::kParticleFragment) ||
        !line.Build("line", shaders::kLineVertex, shaders::kLineFragment) ||
        !ui.Build("ui", shaders::kUiVertex, shaders::kUiFragment) ||
        !sceneCopy.Build("scene copy", shaders::kSceneCopyVertex, shaders::kSceneCopyFragment))
        return false;

    // The list fills LitUniforms by position, so its order must match the order of the struct's
    // fields. Sampler units belong to the program in use, hence Use() before they are set.
    auto litUniformsOf = [](GlShader& program) {
        LitUniforms u = {program.Uniform("uViewProjection"), program.Uniform("uLightViewProjection"),
                         program.Uniform("uToLight"),        program.Uniform("uNormalBias"),
                         program.Uniform("uAtlas"),          program.Uniform("uShadowMap"),
                         program.Uniform("uLightColor"),     program.Uniform("uAmbient"),
                         program.Uniform("uCameraPosition"), program.Uniform("uFogColor"),
                         program.Uniform("uShadowStrength"), program.Uniform("uShadowTexel"),
                         program.Uniform("uAlphaCut"),       program.Uniform("uDepthBias")};
        program.Use();
        glUniform1i(u.atlas, kAtlasUnit);
        glUniform1i(u.shadowMap, kShadowUnit);
        return u;
    };
    litUniforms = litUniformsOf(lit);
    solidUniforms = litUniformsOf(litSolid);
    shadowLightViewProjection = shadow.Uniform("uLightViewProjection");
    particleViewProjection = particle.Uniform("uViewProjection");
    particleRight = particle.Uniform("uCameraRight");
    particleUp = particle.Uniform("uCameraUp");
    lineViewProjection = line.Uniform("uViewProjection");
    lineCamera = line.Uniform("uCameraPosition");
    uiViewport = ui.Uniform("uViewport");
    uiTexture = ui.Uniform("uTexture");
    ui.Use();
    glUniform1i(uiTexture, kAtlasUnit);
    sceneCopy.Use();
    glUniform1i(sceneCopy.Uniform("uScene"), kAtlasUnit);

    // A unit square as a strip: the corners of every quad the renderer draws.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadBuffer);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    // A stride of 0 means tightly packed: one corner every two floats.
    SetFloatAttribute(0, 2, 0, 0, false);

    glGenBuffers(1, &instanceBuffer);
    // Particles centre their corners and lines run 0..1 along, so each gets its own corner set.
    auto makeQuadVao = [this](GLuint& vao, GLuint& cornerBuffer, const float* data, std::size_t bytes) {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        // The address of the vertex array passed in picks the slot, 0 for particles and 1 for
        // lines, so the destructor can find both corner buffers.
        GLuint& b = cornerBuffers[&vao == &particleVao ? 0 : 1];
        glGenBuffers(1, &b);
        glBindBuffer(GL_ARRAY_BUFFER, b);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        SetFloatAttribute(0, 2, 0, 0, false);
        // Despite the parameter's name this is the per-instance buffer. The caller binds it next
        // and describes its layout while the new vertex array is still bound.
        glGenBuffers(1, &cornerBuffer);
    };
    const float centred[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    const float ribbon[] = {0, -0.5f, 1, -0.5f, 0, 0.5f, 1, 0.5f};
    makeQuadVao(particleVao, particleBuffer, centred, sizeof(centred));
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    // Eight floats per particle: position and size, then colour, the order in which DrawParticles
    // writes them. The buffer has no storage yet, but the attribute refers to its name, so it
    // stays valid when Upload allocates or grows it.
    SetFloatAttribute(1, 4, 8 * sizeof(float), 0, true);
    SetFloatAttribute(2, 4, 8 * sizeof(float), 4 * sizeof(float), true);
    makeQuadVao(lineVao, lineBuffer, ribbon, sizeof(ribbon));
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    // Eleven floats per line: start and width (4), end (3), colour (4), which puts the attributes
    // at floats 0, 4 and 7. DrawLines must write the same order.
    SetFloatAttribute(1, 4, 11 * sizeof(float), 0, true);
    SetFloatAttribute(2, 3, 11 * sizeof(float), 4 * sizeof(float), true);
    SetFloatAttribute(3, 4, 11 * sizeof(float), 7 * sizeof(float), true);
    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    SetFloatAttribute(0, 2, 0, 0, false);
    glGenBuffers(1, &uiBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    // UiInstance is read as four groups of four floats at locations 1 to 4. DrawUi sets these
    // pointers again for each batch, with that batch's offset.
    for (GLuint i = 0; i < 4; ++i)
        SetFloatAttribute(1 + i, 4, sizeof(UiInstance), i * 4 * sizeof(float), true);
    glBindVertexArray(0);

    // Baking is handed quadVao, so the quad has to be complete by now. A failed bake fails Init.
    if (!atlas.Bake(quadVao, pictureCacheFile)) {
        Log::Warning("render", "the picture atlas could not be drawn");
        return false;
    }
    // A missing font is not an error: DrawUi then skips the texts and still draws the images.
    haveFont = texts.Open(fontFolder);
    return true;
}

// Replaces a buffer's contents for this frame. capacityBytes must belong to this one buffer, as it
// remembers the size allocated so far. Growth at least doubles: from 1000 bytes, a need of 1200
// allocates 2000 and a need of 5000 allocates 5000. The buffer is left bound to GL_ARRAY_BUFFER.
template <typename T>
void GlRenderer::Upload(GLuint buffer, std::size_t& capacityBytes, const std::vector<T>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    std::size_t bytes = data.size() * sizeof(T);
    if (bytes > capacityBytes) {
        capacityBytes = std::max(bytes, capacityBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacityBytes), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphaning lets the driver hand out fresh storage instead of waiting on last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacityBytes), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
}

// ---- Meshes

GlRenderer::GpuMesh GlRenderer::UploadMesh(const MeshData& data) {
    // Packs each vertex into eight floats, position, normal and uv, so the attributes start at
    // bytes 0, 12 and 24 of every 32. Normals and uvs are read with the position's index, so there
    // must be at least as many of each as there are positions.
    std::vector<float> interleaved;
    interleaved.reserve(data.positions.size() * 8);
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
        const Vec3 &p = data.positions[i], &n = data.normals[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, data.uvs[i].x, data.uvs[i].y});
    }
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    SetFloatAttribute(0, 3, 8 * sizeof(float), 0, false);
    SetFloatAttribute(1, 3, 8 * sizeof(float), 3 * sizeof(float), false);
    SetFloatAttribute(2, 2, 8 * sizeof(float), 6 * sizeof(float), false);
    glGenBuffers(1, &m.indices);
    // The element buffer binding is stored in the vertex array, so m.vao must still be bound here.
    // Draws then need just the vertex array to find their indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    return m;
}

// Brings the GPU copies in line with the library. gpuMeshes, meshRadii and meshBounds run in
// parallel and are indexed by MeshId, so entries must be added to and removed from all three
// together. Built-in meshes survive a change of generation; later ones are dropped and uploaded
// again.
void GlRenderer::SyncMeshes(const MeshLibrary& meshes) {
    if (meshes.Generation() != meshGeneration) {
        // A new scene: its meshes replace the last one's from the first registered id on.
        while (gpuMeshes.size() > MeshLibrary::kBuiltinCount) {
            GpuMesh& m = gpuMeshes.back();
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vertices);
            glDeleteBuffers(1, &m.indices);
            gpuMeshes.pop_back();
            meshRadii.pop_back();
            meshBounds.pop_back();
        }
        meshGeneration = meshes.Generation();
    }
    // The next id to upload equals the number already held, so meshes registered since the last
    // frame are picked up here without a change of generation.
    while (gpuMeshes.size() < meshes.Count()) {
        const MeshData& data = meshes.Get(static_cast<MeshId>(gpuMeshes.size()));
        gpuMeshes.push_back(UploadMesh(data));
        // Measured from the mesh's own origin, not from its middle, because PrepareInstances
        // places its bounding sphere at the model matrix's translation.
        float radius = 0;
        // An empty mesh gets a zero box at its origin; the inverted start values would otherwise
        // survive the loop and give a nonsensical size.
        glm::vec3 low(data.positions.empty() ? 0.0f : 1e30f), high(data.positions.empty() ? 0.0f : -1e30f);
        for (const Vec3& p : data.positions) {
            radius = std::max(radius, p.Length());
            low = glm::min(low, ToGlm(p));
            high = glm::max(high, ToGlm(p));
        }
        meshRadii.push_back(radius);
        meshBounds.push_back({(low + high) * 0.5f, (high - low) * 0.5f});
    }
    // Built once and kept across scenes. The order is part of the contract with DetailFor: entries
    // 0 and 1 are the finer and coarser sphere, 2 and 3 the finer and coarser capsule.
    if (detailMeshes.empty()) {
        // Each keeps its silhouette within about a pixel of a true circle up to the size it is
        // chosen for (see DetailFor).
        for (const MeshData& data :
             {Meshes::Sphere(16, 11), Meshes::Sphere(10, 7), Meshes::Capsule(14, 5), Meshes::Capsule(10, 3)})
            detailMeshes.push_back(UploadMesh(data));
    }
    glBindVertexArray(0);
}

// Ids from kDetailBase up mean a reduced shape, lower ones a mesh of the library. Run::mesh holds
// such a mixed id, so runs must be resolved here and not by indexing gpuMeshes.
const GlRenderer::GpuMesh& GlRenderer::MeshFor(std::uint32_t drawMesh) const {
    return drawMesh >= kDetailBase ? detailMeshes[drawMesh - kDetailBase] : gpuMeshes[drawMesh];
}

// The full mesh up close; fewer segments as the round shape gets smaller on screen. A circle drawn
// with n segments strays from the true one by r (1 - cos(pi / n)) pixels.
std::uint32_t GlRenderer::DetailFor(MeshId mesh, float pixelRadius) const {
    std::uint32_t first;
    if (mesh == MeshLibrary::Id(MeshKind::Sphere))
        first = 0;
    else if (mesh == MeshLibrary::Id(MeshKind::Capsule))
        first = 2;
    else
        return mesh;
    // A sphere of 20 pixels radius gets entry 0 and a capsule of 8 pixels gets entry 3. By the
    // formula above, 16 segments at 30 pixels stray by about 0.58 pixels, and 10 segments at 13
    // pixels by about 0.64.
    if (pixelRadius > 30.0f || detailMeshes.size() < 4) return mesh;
    return kDetailBase + first + (pixelRadius > 13.0f ? 0 : 1);
}

// ES 3.0 has no base instance, so each run points the instance attributes at its own first entry.
void GlRenderer::BindInstances(const GpuMesh& mesh, std::uint32_t firstInstance) {
    // The pointers live in the mesh's vertex array and keep the offset of the last run drawn with
    // it, so they are set again before each draw.
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const std::size_t base = firstInstance * sizeof(MeshInstance);
    const GLsizei stride = sizeof(MeshInstance);
    // A matrix attribute takes one location per column: 3 to 6 hold the model matrix and 7 to 9
    // the normal matrix, which starts after the model's 16 floats. Locations 0 to 2 are the vertex
    // attributes from UploadMesh.
    for (GLuint i = 0; i < 4; ++i) SetFloatAttribute(3 + i, 4, stride, base + i * 4 * sizeof(float), true);
    for (GLuint i = 0; i < 3; ++i)
        SetFloatAttribute(7 + i, 3, stride, base + (16 + i * 3) * sizeof(float), true);
    SetFloatAttribute(10, 4, stride, base + offsetof(MeshInstance, color), true);
    SetFloatAttribute(11, 4, stride, base + offsetof(MeshInstance, cell), true);
}

// ---- Shadow fitting

void GlRenderer::EnsureShadowMap() {
    // Does nothing while the size is unchanged. When it changes, the same texture name gets new
    // storage, so the framebuffer and later binds go on using it. shadowAllocated records the real
    // side, which FitShadow and the passes use for texel size and viewport.
    const int wanted = shadowSize;
    if (shadowAllocated == wanted && shadowTexture) return;
    if (!shadowTexture) glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, wanted, wanted, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of a depth comparison instead of the depth. Together with
    // the linear filter this lets the hardware blend neighbouring comparisons, which softens the
    // edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    GLenum none = GL_NONE;
    // The framebuffer has depth alone, so colour output and reading are switched off for it.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowAllocated = wanted;
}

bool GlRenderer::EnsureSceneTarget(int width, int height) {
    // A failure is remembered, so the warning appears once and later frames draw straight into the
    // window instead of trying again each time.
    if (sceneTargetFailed) return false;
    if (sceneFbo && sceneWidth == width && sceneHeight == height) return true;
    ReleaseSceneTarget();
    glGenTextures(1, &sceneColor);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Warning("render",
                     "no offscreen target for the 3D pass; it draws into the window at full resolution");
        // Also clears the half-built names, so Render sees no scene target to release or draw
        // into.
        ReleaseSceneTarget();
        sceneTargetFailed = true;
        return false;
    }
    sceneWidth = width;
    sceneHeight = height;
    return true;
}

void GlRenderer::ReleaseSceneTarget() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    // Zeroed names and sizes make the next EnsureSceneTarget build anew, and make a second release
    // harmless.
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneWidth = sceneHeight = 0;
}

// Stretches the scene target over the game's area of the window, smoothed. A quad of our own:
// llvmpipe's glBlitFramebuffer costs far more.
void GlRenderer::CopySceneToWindow(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The copy covers the game's area at window resolution, starting right of the left bar. Render
    // leaves this viewport set for DrawUi, which does not set one itself.
    glViewport(letterboxX, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    sceneCopy.Use();
    glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats.drawCalls;
    glEnable(GL_DEPTH_TEST);
}

// The lowest and highest point of what the camera sees within the shadow's distance; false when it
// sees nothing.
bool GlRenderer::ReceiverHeights(const RenderFrame& frame, const Visibility& seen, float farZ, float& low,
                                 float& high) const {
    // Started inside out: if no mesh passes the tests, low stays above high and the result is
    // false.
    low = 1e30f;
    high = -1e30f;
    const std::size_t meshCount = gpuMeshes.size();
    for (const MeshDraw& d : frame.meshes) {
        if (d.mesh >= meshCount || d.color.a <= 0.0f) continue;
        const Bounds& b = meshBounds[d.mesh];
        // Uses the middle of the mesh's box, not its origin, so meshes modelled off-centre are
        // still bounded tightly.
        const glm::vec3 centre(d.model * glm::vec4(b.centre, 1.0f));
        // The world box of the mesh's box: each local axis adds its share along each world axis.
        const glm::vec3 half = glm::abs(glm::vec3(d.model[0])) * b.half.x +
                               glm::abs(glm::vec3(d.model[1])) * b.half.y +
                               glm::abs(glm::vec3(d.model[2])) * b.half.z;
        // The sphere around the world box, used for the quick tests below. The planes are
        // normalised in Render, so plane distances and this radius are both in metres.
        const float bound = glm::length(half);
        bool visible = true;
        for (const glm::vec4& plane : seen.planes)
            if (glm::dot(glm::vec3(plane), centre) + plane.w < -bound) {
                visible = false;
                break;
            }
        // Depth along the view direction less the radius is the closest the mesh can come; beyond
        // farZ it cannot receive a shadow in the fitted range.
        if (!visible ||
            Dot(Vec3{centre.x, centre.y, centre.z} - seen.cameraPosition, seen.cameraForward) - bound > farZ)
            continue;
        low = std::min(low, centre.y - half.y);
        high = std::max(high, centre.y + half.y);
    }
    return low <= high;
}

// An orthographic box along the light around the near part of the view, cut to the heights where
// something is seen (the view's slice reaches far above and below the floor), in whole texels so
// that shadow edges stand still while the camera moves.
glm::mat4 GlRenderer::FitShadow(const RenderFrame& frame, const RenderCamera& camera, Visibility& seen) {
    // Returns the matrix from world to the light's clip space, and fills in the light's part of
    // `seen`, which PrepareInstances needs to choose casters. It also leaves shadowTexelWorld and
    // shadowDepthRange for the biases in DrawMeshes. shadowSide carries over from frame to frame.
    Quat cameraRotation = camera.rotation.Normalized();
    Vec3 forward = cameraRotation.Forward(), right = cameraRotation.Right(), up = cameraRotation.Up();
    float farZ = std::min(camera.farClip, kShadowDistance);
    float nearZ = camera.nearClip;
    float tanY = std::tan(camera.verticalFov * 0.5f * kDegToRad), tanX = tanY * camera.Aspect();

    // The slice's corners: near face then far face, each counter-clockwise from bottom left.
    glm::vec3 corners[8];
    // The low two bits of i walk the face: 0 bottom left, 1 bottom right, 2 top right, 3 top left.
    // So i = 6 is the far face's top right. The edge table below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        float z = i < 4 ? nearZ : farZ;
        float sx = (i & 3) == 1 || (i & 3) == 2 ? 1.0f : -1.0f, sy = (i & 3) >= 2 ? 1.0f : -1.0f;
        corners[i] = ToGlm(camera.position + forward * z + right * (sx * tanX * z) + up * (sy * tanY * z));
    }
    // The slice cut to the seen heights: its corners inside, and where its edges cross the two
    // heights (the cut solid's corners are among these).
    glm::vec3 points[8 + 24];
    // The array has room for the worst case: 8 corners, plus 12 edges crossing two heights each.
    int count = 0;
    float low = 0, high = 0;
    if (ReceiverHeights(frame, seen, farZ, low, high)) {
        // A lone flat floor has equal low and high; the margin turns it into a slab 10 cm thick
        // that the slice's edges can cross.
        low -= 0.05f;
        high += 0.05f;
        for (const glm::vec3& c : corners)
            if (c.y >= low && c.y <= high) points[count++] = c;
        static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : kEdges) {
            const glm::vec3 a = corners[e[0]], b = corners[e[1]];
            // A level edge never crosses a height, and would divide by zero below. Its ends are
            // already covered by the corner test.
            if (a.y == b.y) continue;
            for (float h : {low, high}) {
                // The share of the way from a to b at which the edge reaches h: from y = 5 to y =
                // -3, height 1 lies at t = 0.5. Values outside 0..1 are crossings beyond the
                // edge's ends.
                float t = (h - a.y) / (b.y - a.y);
                if (t > 0.0f && t < 1.0f) points[count++] = a + (b - a) * t;
            }
        }
    }
    // Nothing seen, or the seen heights miss the slice: the whole slice is fitted, so the box
    // below has points to enclose.
    if (count == 0) {
        for (const glm::vec3& c : corners) points[count++] = c;
    }

    Vec3 direction = frame.light.direction.Normalized();
    if (direction.SqrLength() == 0) direction = Vec3::Down();
    // Looking along the up vector leaves the roll undefined, so a light within about 8 degrees of
    // vertical takes the world's forward as its up instead.
    Quat lightRotation =
        Quat::LookRotation(direction, std::abs(direction.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    glm::mat4 rotation = TRS(Vec3::Zero(), lightRotation, Vec3::One());
    // Transposing a pure rotation inverts it. With no translation, light space keeps the world's
    // origin, so the texel grid that the centre snaps to does not travel with the camera.
    glm::mat4 view = glm::transpose(rotation);
    glm::vec3 boxLow(1e30f), boxHigh(-1e30f);
    for (int i = 0; i < count; ++i) {
        glm::vec3 l(view * glm::vec4(points[i], 1.0f));
        boxLow = glm::min(boxLow, l);
        boxHigh = glm::max(boxHigh, l);
    }
    // A square, so texels are square; its side changes only when the view outgrows it or needs far
    // less, since every change of texel size moves all shadow edges a little.
    float needed = std::max(std::max(boxHigh.x - boxLow.x, boxHigh.y - boxLow.y), 1.0f);
    // A need of 20 m sets the side to 22 m, which then holds until the need rises above 22 or
    // falls below 15.4.
    if (needed > shadowSide || needed < shadowSide * 0.7f) shadowSide = needed * 1.1f;
    // Uses the size really allocated, so EnsureShadowMap must have run before this.
    const float texel = shadowSide / static_cast<float>(std::max(shadowAllocated, 1));
    shadowTexelWorld = texel;
    glm::vec2 centre = (glm::vec2(boxLow) + glm::vec2(boxHigh)) * 0.5f;
    // Moves the box in whole texels: with texels of 0.02 m, a centre at 1.234 becomes 1.22.
    centre = glm::floor(centre / texel) * texel;
    const float halfSide = shadowSide * 0.5f;
    // Casters up to this far towards the light, outside the view, still throw shadows into it.
    constexpr float kBehind = 40.0f;
    // Depth grows along the light's travel, so subtracting moves the near side back towards the
    // light.
    const float nearDepth = boxLow.z - kBehind, farDepth = boxHigh.z;
    shadowDepthRange = farDepth - nearDepth;
    seen.shadows = true;
    seen.lightView = view;
    // The same box in light space that the projection covers; PrepareInstances tests casters
    // against it, so the two must change together.
    seen.shadowLow = {centre.x - halfSide, centre.y - halfSide, nearDepth};
    seen.shadowHigh = {centre.x + halfSide, centre.y + halfSide, farDepth};
    glm::mat4 projection = glm::orthoLH_NO(centre.x - halfSide, centre.x + halfSide, centre.y - halfSide,
                                           centre.y + halfSide, nearDepth, farDepth);
    return projection * view;
}

// ---- Instance preparation

void GlRenderer::PrepareInstances(const RenderFrame& frame, const RenderCamera& camera,
                                  const Visibility& seen) {
    // Works in three steps: cull and write a sortable 64-bit key per mesh, sort the keys, then
    // append instances in key order while gathering neighbours of the same mesh into runs. The
    // shadow and lit passes draw from these runs.
    opaqueKeys.clear();
    transparentKeys.clear();
    // Indexed by a mesh's place in the frame. A see-through key is filled by depth and index and
    // has no room for the mesh id, so that is kept here.
    if (transparentMeshes.size() < frame.meshes.size()) transparentMeshes.resize(frame.meshes.size());
    const std::size_t meshCount = gpuMeshes.size();
    for (std::size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& d = frame.meshes[i];
        if (d.mesh >= meshCount || d.color.a <= 0.0f) continue;
        const glm::vec3 centre(d.model[3]);
        const float sx = glm::length(glm::vec3(d.model[0])), sy = glm::length(glm::vec3(d.model[1])),
                    sz = glm::length(glm::vec3(d.model[2]));
        // A sphere about the model's origin, scaled by the largest axis: radius 0.5 with scales 1,
        // 3, 2 gives 1.5. It can be too large for a stretched mesh but does not cut one off.
        const float bound = meshRadii[d.mesh] * std::max(sx, std::max(sy, sz));
        bool visible = true;
        for (const glm::vec4& plane : seen.planes)
            if (glm::dot(glm::vec3(plane), centre) + plane.w < -bound) {
                visible = false;
                break;
            }
        bool caster = false;
        // Casters are tested against the light's box, grown by the mesh's radius, and not against
        // the view: a mesh outside the picture can still throw a shadow into it. See-through
        // meshes cast none.
        if (d.castShadows && seen.shadows && d.color.a >= 0.999f) {
            glm::vec3 l(seen.lightView * glm::vec4(centre, 1.0f));
            caster = glm::all(glm::greaterThanEqual(l, seen.shadowLow - bound)) &&
                     glm::all(glm::lessThanEqual(l, seen.shadowHigh + bound));
        }
        if (!visible && !caster) {
            ++stats.culled;
            continue;
        }
        // Round shapes by their size on screen; shadow-only ones at the least detail.
        float depth = Dot(Vec3{centre.x, centre.y, centre.z} - seen.cameraPosition, seen.cameraForward);
        // An unseen caster counts as size 0 and takes the coarsest shape. At or behind the near
        // plane the division would blow up or turn negative, so a huge size picks the full mesh.
        // Otherwise a width of 1 at 1600 pixels per metre and depth 40 gives a radius of 20
        // pixels.
        float pixelRadius = !visible ? 0.0f
                            : depth <= camera.nearClip
                                ? 1e9f
                                : 0.5f * std::max(sx, sz) * seen.pixelsPerUnitAtOne / depth;
        std::uint32_t drawMesh = DetailFor(d.mesh, pixelRadius);
        if (d.color.a < 0.999f) {
            // Farthest first; the depth's float bits order like the floats for positive values.
            float distance = std::max(Distance(Vec3{centre.x, centre.y, centre.z}, camera.position), 0.0f);
            // Flipping the bits reverses the order: 10 m is 0x41200000 and becomes 0xBEDFFFFF, 5 m
            // is 0x40A00000 and becomes 0xBF5FFFFF, so the farther one sorts first. At equal
            // distance the index in the low half keeps frame order.
            std::uint32_t bits;
            std::memcpy(&bits, &distance, sizeof(bits));
            transparentKeys.push_back((static_cast<std::uint64_t>(~bits) << 32) | i);
            transparentMeshes[i] = drawMesh;
        } else {
            // By mesh, plain before pictured; within each, shadow-only casters, then visible
            // casters, then the rest, each in frame order.
            std::uint64_t group = caster ? (visible ? 1 : 0) : 2;
            std::uint64_t pictured = atlas.Cell(d.picture).width > 0 ? 1 : 0;
            // From the top: mesh id from bit 40, pictured at bit 36, group from bit 32, frame
            // index below. Mesh 2, pictured, group 1, index 7 gives 0x21100000007. The unpacking
            // after the sort must use the same shifts.
            opaqueKeys.push_back((static_cast<std::uint64_t>(drawMesh) << 40) | (pictured << 36) |
                                 (group << 32) | i);
        }
    }
    std::sort(opaqueKeys.begin(), opaqueKeys.end());
    std::sort(transparentKeys.begin(), transparentKeys.end());

    instances.clear();
    opaqueRuns.clear();
    transparentRuns.clear();
    // Adds one instance and extends the last run, or opens a new one when the mesh or the kind of
    // program changes. Runs point into `instances` by position, so calls must come in the final
    // drawing order.
    auto append = [&](std::size_t index, std::uint32_t drawMesh, bool pictured, std::uint64_t group,
                      std::vector<Run>& runs) {
        const MeshDraw& d = frame.meshes[index];
        MeshInstance inst;
        std::memcpy(inst.model, &d.model[0][0], sizeof(inst.model));
        // The inverse transpose keeps normals at right angles to the surface under uneven scale:
        // stretching x by 2 scales the normal's x by 0.5.
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
        std::memcpy(inst.normal, &normal[0][0], sizeof(inst.normal));
        Store(inst.color, d.color);
        AtlasCell cell = atlas.Cell(d.picture);
        inst.cell[0] = cell.u;
        inst.cell[1] = cell.v;
        inst.cell[2] = cell.width;
        inst.cell[3] = cell.height;
        auto at = static_cast<std::uint32_t>(instances.size());
        instances.push_back(inst);
        if (runs.empty() || runs.back().mesh != drawMesh || runs.back().pictured != pictured)
            runs.push_back({drawMesh, at, 0, 0, 0, pictured});
        Run& run = runs.back();
        // Since groups are sorted, the counts describe overlapping ranges. With 2 shadow-only
        // meshes, 3 visible casters and 4 others, count is 9, casters 5 and shadowOnly 2: the
        // shadow pass draws the first 5 and the lit pass the last 7.
        ++run.count;
        if (group <= 1) ++run.casters;
        if (group == 0) ++run.shadowOnly;
    };
    for (std::uint64_t key : opaqueKeys)
        append(key & 0xFFFFFFFFu, static_cast<std::uint32_t>(key >> 40), (key >> 36) & 1u, (key >> 32) & 0xFu,
               opaqueRuns);
    // Neighbours share a run just when they use the same mesh, so the far-to-near order is kept.
    // Passing true for pictured keeps a change of picture from splitting a run; group 2 counts no
    // casters.
    for (std::uint64_t key : transparentKeys) {
        std::size_t index = key & 0xFFFFFFFFu;
        append(index, transparentMeshes[index], true, 2, transparentRuns);
    }
    Upload(instanceBuffer, instanceBytes, instances);
    // Counts instances, solid and see-through together and shadow-only casters too, not GL calls.
    stats.meshDraws = static_cast<int>(instances.size());
}

// ---- Passes

void GlRenderer::Render(const RenderFrame& frame, const MeshLibrary& meshes, int width, int height) {
    stats = {};
    std::uint64_t rendersBefore = texts.RenderCount();
    // Must come before anything that looks up bounds or radii by mesh id.
    SyncMeshes(meshes);
    // A copy, because the viewport is replaced by the size really drawn to; the aspect ratio
    // follows from that and not from what the frame says.
    RenderCamera camera = frame.camera;
    camera.viewportWidth = std::max(width, 1);
    camera.viewportHeight = std::max(height, 1);

    // The view's planes (pointing inwards) from the view-projection's rows.
    Visibility seen;
    // glm stores columns, so the transpose makes the matrix's rows available as m[0] to m[3].
    glm::mat4 m = glm::transpose(camera.ViewProjection());
    // A point is inside when -w <= x <= w, and likewise for y and z. Left is therefore w + x >= 0,
    // right w - x >= 0, then bottom, top, near and far. The near plane has this form because depth
    // runs from -1 to 1.
    seen.planes[0] = m[3] + m[0];
    seen.planes[1] = m[3] - m[0];
    seen.planes[2] = m[3] + m[1];
    seen.planes[3] = m[3] - m[1];
    seen.planes[4] = m[3] + m[2];
    seen.planes[5] = m[3] - m[2];
    // Scales the normal to length 1 so that a plane's value at a point is a distance in metres,
    // which the culling tests compare with radii.
    for (glm::vec4& p : seen.planes) p /= std::max(glm::length(glm::vec3(p)), 1e-6f);
    seen.cameraPosition = camera.position;
    seen.cameraForward = camera.rotation.Normalized().Forward();
    // Pixels covered by one metre at one metre's depth: a height of 1920 and 60 degrees give 960 /
    // 0.577, about 1663. Dividing by a mesh's depth gives its scale on screen.
    seen.pixelsPerUnitAtOne = 0.5f * static_cast<float>(camera.viewportHeight) /
                              std::tan(std::max(camera.verticalFov, 1.0f) * 0.5f * kDegToRad);

    glm::mat4 lightViewProj(1.0f);
    bool shadows = frame.light.shadowStrength > 0.0f;
    if (shadows) {
        // Map first, then fit, then prepare: the fit needs the map's size, and the instances need
        // the fitted box.
        EnsureShadowMap();
        lightViewProj = FitShadow(frame, camera, seen);
    }
    PrepareInstances(frame, camera, seen);

    glEnable(GL_DEPTH_TEST);
    // Clearing depth obeys the depth mask, so it has to be on before the clears below.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);  // the mesh builders wind their triangles clockwise as seen from outside
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowAllocated, shadowAllocated);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Open shapes (planes, quads) must cast too, so nothing is culled here.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more on steep faces, so surfaces do not
        // shade themselves through rounding.
        glPolygonOffset(1.5f, 2.0f);
        shadow.Use();
        glUniformMatrix4fv(shadowLightViewProjection, 1, GL_FALSE, &lightViewProj[0][0]);
        for (const Run& run : opaqueRuns) {
            if (!run.casters) continue;
            const GpuMesh& mesh = MeshFor(run.mesh);
            BindInstances(mesh, run.first);
            // Casters stand at the front of each run, so drawing from run.first with this count
            // leaves out the rest.
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(run.casters));
            ++stats.drawCalls;
            stats.shadowCasters += static_cast<int>(run.casters);
            stats.triangles += mesh.indexCount / 3 * static_cast<int>(run.casters);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (letterboxX > 0) {
        // Blackens the whole window first, bars included; the game's area is painted over
        // afterwards.
        glViewport(0, 0, std::max(framebufferWidth, width), height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Below full scale the 3D pass goes to a smaller target of its own, stretched over the game's
    // area before the UI; at full scale it draws straight into the window and holds no target.
    const int sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * sceneScale)));
    // At scale 0.7 a window of 1080 by 1920 is drawn at 756 by 1344; the lower bound of 1 keeps a
    // tiny window from asking for an empty texture.
    const int sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * sceneScale)));
    const bool offscreen = sceneScale < 1.0f && EnsureSceneTarget(sceneW, sceneH);
    if (!offscreen && sceneFbo) ReleaseSceneTarget();
    if (offscreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glViewport(0, 0, sceneW, sceneH);
    } else {
        if (letterboxX > 0) {
            // A clear ignores the viewport but obeys the scissor, so this keeps the background
            // colour out of the bars.
            glEnable(GL_SCISSOR_TEST);
            glScissor(letterboxX, 0, width, height);
        }
        glViewport(letterboxX, 0, width, height);
    }
    const Color& bg = camera.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Blended things come after the solid meshes, whose depth hides what lies behind them. The UI
    // follows the copy to the window, so it is drawn at full resolution whatever the scene's
    // scale.
    DrawMeshes(frame, camera, lightViewProj);
    DrawParticles(frame, camera);
    DrawLines(frame, camera);
    if (offscreen) CopySceneToWindow(width, height);
    DrawUi(frame, width, height);
    glBindVertexArray(0);
    texts.EndFrame();
    stats.textsRendered = static_cast<int>(texts.RenderCount() - rendersBefore);
}

void GlRenderer::DrawMeshes(const RenderFrame& frame, const RenderCamera& camera,
                            const glm::mat4& lightViewProj) {
    glm::mat4 viewProj = camera.ViewProjection();
    Vec3 toLight = -frame.light.direction.Normalized();
    if (toLight.SqrLength() == 0) toLight = Vec3::Up();
    const Color& lc = frame.light.color;
    float li = frame.light.intensity;
    bool shadows = frame.light.shadowStrength > 0.0f;
    // Uniform values belong to a program, so both need the full set. lit comes last and is
    // therefore the one in use when the loop ends, which inUse below counts on.
    for (bool pictured : {false, true}) {
        GlShader& program = pictured ? lit : litSolid;
        const LitUniforms& u = pictured ? litUniforms : solidUniforms;
        program.Use();
        glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, &viewProj[0][0]);
        glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, &lightViewProj[0][0]);
        glUniform3f(u.toLight, toLight.x, toLight.y, toLight.z);
        // Intensity is folded into the colour here, so it has no uniform of its own.
        glUniform3f(u.lightColor, lc.r * li, lc.g * li, lc.b * li);
        glUniform3f(u.ambient, frame.ambient.r, frame.ambient.g, frame.ambient.b);
        glUniform3f(u.cameraPosition, camera.position.x, camera.position.y, camera.position.z);
        glUniform3f(u.fogColor, camera.background.r, camera.background.g, camera.background.b);
        glUniform1f(u.shadowStrength, shadows ? Clamp01(frame.light.shadowStrength) : 0.0f);
        // The filter reaches about 2.6 texels out; both biases are sized to clear a floor lit at a
        // slant over that reach, and no more, so feet stay on their shadows.
        glUniform1f(u.normalBias, shadowTexelWorld * 1.35f);
        // Turns a bias of 1.6 texels in metres into the map's 0..1 depth. A 22 m side on 2048
        // texels has texels of about 0.0107 m; over a depth range of 60 m that gives about
        // 0.00029.
        glUniform1f(u.depthBias, shadowTexelWorld * 1.6f / std::max(shadowDepthRange, 1.0f));
        glUniform1f(u.shadowTexel, 1.0f / static_cast<float>(std::max(shadowAllocated, 1)));
        glUniform1f(u.alphaCut, 0.5f);  // pictures with holes (faces) are cut out
    }
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTexture : 0);
    glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    glBindTexture(GL_TEXTURE_2D, atlas.Texture());

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const GlShader* inUse = &lit;  // the last one set up above
    for (const Run& run : opaqueRuns) {
        // Leaves out the casters outside the view, which stand first in the run. A run made of
        // them alone has nothing to draw here.
        std::uint32_t count = run.count - run.shadowOnly;
        if (!count) continue;
        const GlShader* wanted = run.pictured ? &lit : &litSolid;
        if (wanted != inUse) {
            wanted->Use();
            inUse = wanted;
        }
        const GpuMesh& m = MeshFor(run.mesh);
        BindInstances(m, run.first + run.shadowOnly);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        ++stats.drawCalls;
        stats.triangles += m.indexCount / 3 * static_cast<int>(count);
    }
    if (!transparentRuns.empty()) {
        glEnable(GL_BLEND);
        // Colour mixes by the source's alpha, while alpha adds up as coverage: over an opaque
        // pixel, a + 1 * (1 - a) stays 1, so the target does not turn see-through.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // See-through meshes are still tested against the solid ones but write no depth, so they
        // do not hide one another or the particles drawn later.
        glDepthMask(GL_FALSE);
        lit.Use();
        // Faint pixels must be blended here, not cut out. The set-up loop above puts 0.5 back on
        // the next frame.
        glUniform1f(litUniforms.alphaCut, 0.0f);
        for (const Run& run : transparentRuns) {
            const GpuMesh& m = MeshFor(run.mesh);
            BindInstances(m, run.first);
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(run.count));
            ++stats.drawCalls;
            stats.triangles += m.indexCount / 3 * static_cast<int>(run.count);
        }
        // Has to be restored, since lines and the next frame's depth clear need writes on.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

void GlRenderer::DrawParticles(const RenderFrame& frame, const RenderCamera& camera) {
    // Leaves before any state changes, so a frame without particles costs nothing here.
    if (frame.particles.empty()) return;
    particleData.clear();
    for (const ParticleQuad& p : frame.particles)
        particleData.insert(particleData.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r,
                                                 p.color.g, p.color.b, p.color.a});
    Upload(particleBuffer, particleBytes, particleData);
    glm::mat4 viewProj = camera.ViewProjection();
    Quat rotation = camera.rotation.Normalized();
    Vec3 right = rotation.Right(), up = rotation.Up();
    particle.Use();
    glUniformMatrix4fv(particleViewProjection, 1, GL_FALSE, &viewProj[0][0]);
    // The camera's own axes in world space let the quads be spread so that they face it.
    glUniform3f(particleRight, right.x, right.y, right.z);
    glUniform3f(particleUp, up.x, up.y, up.z);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao);
    // Drawn in frame order, without sorting by depth: four corners, repeated for each particle.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(frame.particles.size()));
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::DrawLines(const RenderFrame& frame, const RenderCamera& camera) {
    if (frame.lines.empty()) return;
    lineData.clear();
    // Eleven floats per segment, in the layout set up in Init; changing one side means changing
    // the other.
    for (const LineSegment& l : frame.lines)
        lineData.insert(lineData.end(), {l.from.x, l.from.y, l.from.z, l.width, l.to.x, l.to.y, l.to.z,
                                         l.color.r, l.color.g, l.color.b, l.color.a});
    Upload(lineBuffer, lineBytes, lineData);
    glm::mat4 viewProj = camera.ViewProjection();
    line.Use();
    glUniformMatrix4fv(lineViewProjection, 1, GL_FALSE, &viewProj[0][0]);
    // The ribbon is turned towards the camera from its position, so no camera axes are passed as
    // for particles.
    glUniform3f(lineCamera, camera.position.x, camera.position.y, camera.position.z);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(lineVao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(frame.lines.size()));
    ++stats.drawCalls;
    glDisable(GL_BLEND);
}

void GlRenderer::DrawUi(const RenderFrame& frame, int width, int height) {
    if (frame.images.empty() && frame.texts.empty()) return;
    uiData.clear();
    uiBatches.clear();
    // Starts a new batch when the texture differs from the last one's. Just neighbours are joined,
    // since collecting equal textures from further back would change what lies on top.
    auto push = [&](GLuint texture, const UiInstance& inst) {
        auto index = static_cast<std::uint32_t>(uiData.size());
        uiData.push_back(inst);
        if (uiBatches.empty() || uiBatches.back().texture != texture)
            uiBatches.push_back({texture, index, 0});
        ++uiBatches.back().count;
    };
    // Images and texts interleave by their canvas order; images win ties.
    std::size_t i = 0, t = 0;
    // Merges two lists that must already be ascending. Images of order 1 and 4 with texts of order
    // 2 and 4 come out as image 1, text 2, image 4, text 4.
    while (i < frame.images.size() || t < frame.texts.size()) {
        bool image = t >= frame.texts.size() ||
                     (i < frame.images.size() && frame.images[i].order <= frame.texts[t].order);
        UiInstance inst{};
        if (image) {
            const UiImage& im = frame.images[i++];
            // A cell without width means colour alone. Such an image after a text goes into that
            // text's batch, while one with a picture opens a batch on the atlas.
            AtlasCell cell = atlas.Cell(im.picture);
            inst = {{im.rect.x, im.rect.y, im.rect.width, im.rect.height},
                    {im.rotation * kDegToRad, Clamp01(im.fill), static_cast<float>(im.fillMethod),
                     cell.width > 0 ? 1.0f : 0.0f},
                    {im.color.r, im.color.g, im.color.b, im.color.a},
                    {cell.u, cell.v, cell.width, cell.height}};
            // Colour-only images join any neighbouring batch: the texture is not sampled for them.
            push(cell.width > 0 || uiBatches.empty() ? atlas.Texture() : uiBatches.back().texture, inst);
        } else {
            const UiText& tx = frame.texts[t++];
            // t has already moved on, so skipping a text cannot stall the loop.
            if (!haveFont || tx.color.a <= 0) continue;
            TextTexture tex = texts.Get(tx.text, tx.size);
            if (!tex.texture) continue;
            float w = static_cast<float>(tex.width) * tex.scale,
                  h = static_cast<float>(tex.height) * tex.scale;
            // In a box at x = 100, 300 wide, a text of width 120 starts at 100, 190 or 280 for
            // left, centre and right. A centred text of width 400 starts at 50 and sticks out
            // equally on both sides.
            float x = tx.align == TextAlign::Left    ? tx.rect.x
                      : tx.align == TextAlign::Right ? tx.rect.x + tx.rect.width - w
                                                     : tx.rect.x + (tx.rect.width - w) * 0.5f;
            // y grows upwards, so Top means the box's upper edge less the text's height.
            float y = tx.verticalAlign == TextVerticalAlign::Bottom ? tx.rect.y
                      : tx.verticalAlign == TextVerticalAlign::Top  ? tx.rect.y + tx.rect.height - h
                                                                    : tx.rect.y + (tx.rect.height - h) * 0.5f;
            // Whole pixels keep the glyphs sharp; the surface's first row is its top.
            inst = {{std::round(x), std::round(y), w, h},
                    {0, 1, 0, 2},
                    {tx.color.r, tx.color.g, tx.color.b, tx.color.a},
                    {0, 1, 1, -1}};
            // The fourth number of the second group tells the kinds apart: 0 colour alone, 1 atlas
            // picture, 2 text.
            push(tex.texture, inst);
        }
    }
    if (uiData.empty()) return;
    Upload(uiBuffer, uiBytes, uiData);
    // Without the depth test, the order of drawing alone decides what is on top, and the scene's
    // depth cannot hide the UI.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui.Use();
    glUniform2f(uiViewport, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    for (const UiBatch& batch : uiBatches) {
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        // As in BindInstances, the pointers are moved to the batch's first entry because a draw
        // cannot name a first instance itself.
        const std::size_t base = batch.first * sizeof(UiInstance);
        for (GLuint k = 0; k < 4; ++k)
            SetFloatAttribute(1 + k, 4, sizeof(UiInstance), base + k * 4 * sizeof(float), true);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.count));
        ++stats.drawCalls;
    }
    glDisable(GL_BLEND);
    // Puts back the depth test that was switched off for the UI.
    glEnable(GL_DEPTH_TEST);
}

// ---- Read-back

bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    // Takes the size from the viewport that Render left behind, so call this after Render and
    // before the window's buffers are swapped, when the back buffer's contents stop being defined.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The whole window, bars included.
    width = letterboxX > 0 ? std::max(framebufferWidth, static_cast<int>(viewport[2])) : viewport[2];
    height = viewport[3];
    if (width <= 0 || height <= 0) return false;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's first row is the bottom one.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from the outside in: of 5 rows, 0 trades with 4 and 1 with 3, and the middle one
    // stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + y * row;
        std::uint8_t* b = rgba.data() + (height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return glGetError() == GL_NO_ERROR;
}

}  // namespace eng

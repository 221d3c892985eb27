#pragma once
// One frame of drawing, as plain data: the engine fills it from its scene after the frame's updates,
// the backend reads it and draws. Nothing here points into the scene except the text strings, which
// must stay valid until the backend has drawn the frame. Clear() keeps every list's capacity, so a
// frame of the same size as the last one allocates nothing.
//
// Units: metres and degrees in the world; pixels of the drawable surface for the UI, with the
// origin at the bottom left (the same as Input's pointer positions).

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Math.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/Picture.h"

namespace eng {

struct RenderCamera {
    Vec3 position{0, 1, -10};
    Quat rotation{};            // forward of the rotation is the view direction
    float verticalFov = 60.0f;  // degrees
    float nearClip = 0.3f;      // metres
    float farClip = 300.0f;     // metres
    int viewportWidth = 1080;   // pixels
    int viewportHeight = 1920;
    Color background{0.93f, 0.95f, 0.98f, 1};

    float Aspect() const;
    // World to camera space: +z ahead, +y up, +x right (left-handed, like the world).
    glm::mat4 View() const;
    // Camera space to OpenGL clip space (depth -1 at near, +1 at far).
    glm::mat4 Projection() const;
    glm::mat4 ViewProjection() const { return Projection() * View(); }
};

struct DirectionalLight {
    Vec3 direction{0.3f, -1.0f, 0.45f};  // the way the light travels; need not be unit length
    Color color{1.0f, 0.97f, 0.92f, 1};
    float intensity = 1.0f;
    float shadowStrength = 0.6f;  // 0: no shadows, 1: shadowed parts get the ambient light alone
};

// A range of RenderFrame::bones: a skinned mesh's palette of bone matrices.
struct BoneSpan {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct MeshDraw {
    MeshId mesh = MeshLibrary::Id(MeshKind::Box);
    glm::mat4 model{1.0f};
    Color color = Color::White();      // alpha below 1 draws the mesh see-through, after the solid ones
    Picture picture = Picture::White;  // the "_MainTex" of the material, on the mesh's uvs
    BoneSpan bones{};                  // empty: not skinned
    bool castShadows = true;
};

// A round, camera-facing spot of colour.
struct ParticleQuad {
    Vec3 position{};
    float size = 0.1f;  // metres across
    Color color = Color::White();
};

// A flat ribbon from `from` to `to`, turned toward the camera.
struct LineSegment {
    Vec3 from{}, to{};
    float width = 0.05f;  // metres
    Color color = Color::White();
};

struct PixelRect {
    float x = 0, y = 0;  // bottom left corner
    float width = 0, height = 0;
};

// Which part of an image stays visible as its fill amount drops below 1.
enum class FillMethod : std::uint8_t {
    HorizontalLeft,   // grows from the left edge
    HorizontalRight,  // grows from the right edge
    VerticalBottom,
    VerticalTop,
    Radial,  // a pie that grows clockwise from the top
};

struct UiImage {
    PixelRect rect{};
    float rotation = 0;            // degrees, counter-clockwise about the rect's centre
    Color color = Color::White();  // alpha already multiplied by the enclosing canvas groups
    Picture picture = Picture::White;
    float fill = 1.0f;  // 0..1
    FillMethod fillMethod = FillMethod::HorizontalLeft;
    std::uint32_t order = 0;  // canvas draw order, shared with texts; later is on top
};

enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct UiText {
    std::string_view text;  // UTF-8; must stay valid until the frame is drawn
    PixelRect rect{};       // the text is placed inside it by the alignments; it may overflow
    float size = 48.0f;     // pixels, the font's em height
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
    std::uint32_t order = 0;
};

struct RenderFrame {
    RenderCamera camera;
    DirectionalLight light;
    Color ambient{0.55f, 0.58f, 0.65f, 1};

    std::vector<MeshDraw> meshes;
    std::vector<glm::mat4> bones;
    std::vector<ParticleQuad> particles;
    std::vector<LineSegment> lines;
    // The canvas on top of the world. Each list is in ascending `order`; the backend interleaves
    // the two by it.
    std::vector<UiImage> images;
    std::vector<UiText> texts;

    // Empties the lists (capacity kept); camera and lights stay as they were.
    void Clear();
    // Reserves room so that frames up to these sizes never allocate.
    void Reserve(std::size_t meshCount, std::size_t particleCount, std::size_t lineCount,
                 std::size_t imageCount, std::size_t textCount, std::size_t boneCount = 0);
};

}  // namespace eng

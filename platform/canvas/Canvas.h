#pragma once
// The UI canvas: a tree of rectangles laid out from a reference resolution and drawn on top of the
// world. Sections: points and rectangles, RectTransform, Canvas, CanvasGroup, CanvasService.
//
// Units: a canvas works in canvas units, the pixels of its reference resolution (1080 x 1920). The
// canvas scales them to the screen by matching its width, its height or a blend of both
// (`matchWidthOrHeight` 0: width, 1: height), so at 540 x 960 one unit is half a pixel.
//
// An element's rectangle comes from its parent's: anchors (fractions of the parent) give a
// reference point or a stretch, `sizeDelta` adds to the stretch (the size, for unstretched
// anchors), `anchoredPosition` places the pivot from the anchors' pivot point. The object's own
// transform is then applied about the pivot: its local position (x, y) adds to the anchored position
// (tweens move elements this way), its local scale (x, y) scales and its rotation about z turns the
// element and everything below it. Screen rectangles are in pixels from the bottom left, like Input.

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/core/World.h"
#include "platform/render/RenderFrame.h"

namespace eng {

class LoadContext;

class Graphic;
class PointerEventTrigger;

// ---------------------------------------------------------------- points and rectangles

// A point or a size in canvas units (content: [x, y]).
struct UiPoint {
    float x = 0, y = 0;
    constexpr bool operator==(const UiPoint&) const = default;
};
template <>
struct FieldCodec<UiPoint> {
    static bool Read(UiPoint& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const UiPoint& value, nlohmann::json& out);
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct UiAffine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    UiPoint Apply(UiPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    UiAffine operator*(const UiAffine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // False for a transform that flattens everything (a zero scale).
    bool Invert(UiAffine& out) const;
};

// A rectangle in canvas units: bottom left corner and size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(UiPoint p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// ---------------------------------------------------------------- RectTransform

class RectTransform : public Component {
public:
    static void Describe(TypeBuilder<RectTransform>& t);

    UiPoint anchorMin{0.5f, 0.5f};
    UiPoint anchorMax{0.5f, 0.5f};
    UiPoint pivot{0.5f, 0.5f};
    UiPoint sizeDelta{100, 100};
    UiPoint anchoredPosition{};

    // Unstretched size along both axes.
    void SetSize(float width, float height) { sizeDelta = {width, height}; }
    // Anchors, pivot and size to fill the parent.
    void Stretch();

    // The rectangle in its canvas's units (before the object's scale and rotation), and the
    // rectangle's size: what a layout or a conversion from viewport coordinates needs.
    UiRect Rect() const;
    UiPoint Size() const {
        UiRect r = Rect();
        return {r.width, r.height};
    }
    // The screen pixels it covers (bounds, after scales and rotations of the whole chain).
    PixelRect ScreenRect() const;
};

// ---------------------------------------------------------------- Canvas

class Canvas : public Component {
public:
    static void Describe(TypeBuilder<Canvas>& t);

    float referenceWidth = 1080;
    float referenceHeight = 1920;
    float matchWidthOrHeight = 0;  // 0: match the width, 1: the height, logarithmic blend between
    int sortOrder = 0;             // higher draws on top and takes the pointer first

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas's own rectangle in canvas units (the screen, measured in units).
    UiRect Rect() const;

    void OnEnable() override;
    void OnDisable() override;
};

// ---------------------------------------------------------------- CanvasGroup

// Multiplies the alpha of everything below it, and can stop the pointer: `blocksRaycasts` false
// lets the pointer through its elements; `interactable` false keeps their event triggers quiet.
class CanvasGroup : public Component {
public:
    static void Describe(TypeBuilder<CanvasGroup>& t);

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = Clamp01(a); }
};

// ---------------------------------------------------------------- CanvasService

// Lays out, draws and hit-tests every enabled canvas. Drawing runs as a RenderService contributor
// (Render phase): images and texts in tree order, canvases by sortOrder. Allocates nothing once
// its lists have grown to the UI's size.
class CanvasService : public WorldService {
public:
    explicit CanvasService(World& world);
    ~CanvasService() override;

    static CanvasService& Of(World& world) { return world.GetService<CanvasService>(); }

    // The topmost graphic under a pixel that takes the pointer (raycastTarget, enabled, every
    // group above it blocking raycasts), or null. `interactable` is set to whether every group
    // above it is interactable.
    Graphic* Raycast(Vec3 pixel, bool* interactable = nullptr);

    void Draw(RenderFrame& frame);

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);

    // One element as the traversal sees it; public for the layout helpers.
    struct Node {
        UiRect rect;        // in canvas units
        UiAffine toScreen;  // canvas units to pixels, with every scale and rotation above
        float alpha = 1;
        bool blocks = true;
        bool interactable = true;
    };
    // The node of an object under a canvas (walks up to the canvas).
    static bool NodeOf(const Object& object, Node& out);

private:
    template <typename Visit>
    void Walk(Object& object, const Node& parent, Visit& visit);
    void SortCanvases();

    World& world;
    std::vector<Canvas*> canvases;
    std::uint32_t order = 0;
};

}  // namespace eng

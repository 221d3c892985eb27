/*
 * Computes where each canvas element lies on the screen and uses that to draw and hit-test
 * graphics. RootNode starts a canvas, Layout derives a child's node from its parent's, and
 * ApplyGroup folds in group settings; NodeOf follows that chain for one object, while Walk runs it
 * down a whole tree. Draw and Raycast share the walk and the canvas order, so the graphic with the
 * highest draw order is also the first choice for the pointer. Nodes are not cached, so each query
 * reflects the current fields.
 */
#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/canvas/EventSystem.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/graphics/RenderService.h"

namespace eng {

bool FieldCodec<UiPoint>::Read(UiPoint& out, const nlohmann::json& v, LoadContext&, std::string& error) {
    float f[2];
    // Read into a scratch array first, so a failed read leaves `out` as it was.
    if (!ReadFloats(v, f, 2, error)) return false;
    out = {f[0], f[1]};
    return true;
}
void FieldCodec<UiPoint>::Write(const UiPoint& value, nlohmann::json& out) {
    out = {value.x, value.y};
}

bool UiAffine::Invert(UiAffine& out) const {
    float det = a * d - b * c;
    // Both a zero scale on one axis and on two end here, with `out` unwritten. A uniform scale of
    // 0.5 gives 0.25, well above the limit.
    if (std::abs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    // Uses the inverse coefficients just written, so it must follow them. `out` must not be the
    // object being inverted, since its fields are still read here.
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

// ---------------------------------------------------------------- RectTransform

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("anchoredPosition", &RectTransform::anchoredPosition);
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

UiRect RectTransform::Rect() const {
    CanvasService::Node node;
    // An object with no canvas at or above it gets an empty rectangle.
    return CanvasService::NodeOf(GetObject(), node) ? node.rect : UiRect{};
}

PixelRect RectTransform::ScreenRect() const {
    CanvasService::Node node;
    if (!CanvasService::NodeOf(GetObject(), node)) return {};
    const UiRect& r = node.rect;
    UiPoint corners[4] = {node.toScreen.Apply({r.x, r.y}), node.toScreen.Apply({r.x + r.width, r.y}),
                          node.toScreen.Apply({r.x, r.y + r.height}),
                          node.toScreen.Apply({r.x + r.width, r.y + r.height})};
    // After a turn any corner can be the outermost, so all four are compared. A 100 x 100 square
    // turned 45 degrees at scale 1 has bounds of about 141 x 141.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const UiPoint& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// ---------------------------------------------------------------- Canvas

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceWidth", &Canvas::referenceWidth)
        .Field("referenceHeight", &Canvas::referenceHeight)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortOrder", &Canvas::sortOrder);
}

float Canvas::ScaleFactor() const {
    // At least 1 here and for the reference sizes, because the logarithm of zero would spoil the
    // blend.
    float w = static_cast<float>(std::max(Screen::Width(), 1));
    float h = static_cast<float>(std::max(Screen::Height(), 1));
    float byWidth = std::log2(w / std::max(referenceWidth, 1.0f));
    float byHeight = std::log2(h / std::max(referenceHeight, 1.0f));
    // Blending logarithms treats doubling and halving as equal opposites: factors 2 and 0.5 at
    // match 0.5 give 1 and -1, which average to 0 and a scale of 1. A plain average would give
    // 1.25.
    return std::exp2(eng::Lerp(byWidth, byHeight, Clamp01(matchWidthOrHeight)));
}

UiRect Canvas::Rect() const {
    float s = ScaleFactor();
    return {0, 0, static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

void Canvas::OnEnable() {
    CanvasService::Of(GetWorld()).Add(*this);
    EventSystem::Of(GetWorld());
}

void Canvas::OnDisable() {
    if (CanvasService* s = GetWorld().FindService<CanvasService>()) s->Remove(*this);
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// ---------------------------------------------------------------- CanvasService

namespace {

CanvasService::Node RootNode(const Canvas& canvas) {
    CanvasService::Node n;
    n.rect = canvas.Rect();
    float s = canvas.ScaleFactor();
    // Uniform scale without an offset: canvas point (0, 0) is the bottom left pixel corner.
    n.toScreen = {s, 0, 0, s, 0, 0};
    return n;
}

// Folds the object's own enabled groups into its node, so a group affects its object as well as
// what is below. Alphas multiply, so 0.5 inside 0.5 gives 0.25, and a flag once false stays false
// further down. The alpha is clamped here too, because the public field can be set without
// SetAlpha.
void ApplyGroup(const Object& object, CanvasService::Node& node) {
    for (Component* c : object.Components())
        if (auto* g = dynamic_cast<CanvasGroup*>(c); g && g->Enabled()) {
            node.alpha *= Clamp01(g->alpha);
            node.blocks = node.blocks && g->blocksRaycasts;
            node.interactable = node.interactable && g->interactable;
        }
}

// The node of `object` given its parent's.
CanvasService::Node Layout(const Object& object, const CanvasService::Node& parent) {
    // Without a RectTransform the parent's rectangle and transform pass through, so children are
    // laid out against the nearest rectangle above.
    CanvasService::Node node = parent;
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        const UiRect& p = parent.rect;
        float ax0 = p.x + p.width * rt->anchorMin.x, ax1 = p.x + p.width * rt->anchorMax.x;
        float ay0 = p.y + p.height * rt->anchorMin.y, ay1 = p.y + p.height * rt->anchorMax.y;
        // Anchors 0 to 1 in a parent 1080 wide with a size delta of -40 give 1040. Equal anchors
        // cancel out and leave the size delta as the width.
        float w = ax1 - ax0 + rt->sizeDelta.x;
        float h = ay1 - ay0 + rt->sizeDelta.y;
        Vec3 offset = object.LocalPosition();
        // In a parent 1080 wide, centred anchors and an anchored x of 100 put the pivot at 640. An
        // element 200 wide with pivot 0.5 then spans 540 to 740.
        UiPoint pivotAt{ax0 + (ax1 - ax0) * rt->pivot.x + rt->anchoredPosition.x + offset.x,
                        ay0 + (ay1 - ay0) * rt->pivot.y + rt->anchoredPosition.y + offset.y};
        node.rect = {pivotAt.x - w * rt->pivot.x, pivotAt.y - h * rt->pivot.y, w, h};

        // Scale and turn about the pivot.
        Vec3 scale = object.LocalScale();
        // The turn about z is read from where the rotation sends the right axis.
        Vec3 right = object.LocalRotation() * Vec3::Right();
        float angle = std::atan2(right.y, right.x);
        float cs = std::cos(angle), sn = std::sin(angle);
        UiAffine local{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, 0, 0};
        UiPoint moved = local.Apply(pivotAt);
        // The offset that keeps the pivot in place: at scale 2 a pivot at 640 would move to 1280,
        // so tx is -640.
        local.tx = pivotAt.x - moved.x;
        local.ty = pivotAt.y - moved.y;
        // The element's own transform applies first, then the parent's. `rect` stays unscaled, so
        // scale and turn reach the children only through `toScreen`.
        node.toScreen = parent.toScreen * local;
    }
    ApplyGroup(object, node);
    return node;
}

}  // namespace

CanvasService::CanvasService(World& w) : world(w) {
    canvases.reserve(8);
    // Registered under `this`, the key the destructor uses to remove it; the callback captures
    // `this` and must not outlive the service.
    RenderService::Of(world).AddContributor(this, [this](RenderFrame& frame) { Draw(frame); });
}

CanvasService::~CanvasService() {
    if (RenderService* r = world.FindService<RenderService>()) r->RemoveContributors(this);
}

void CanvasService::Add(Canvas& canvas) {
    // A canvas listed twice would be drawn twice.
    if (std::find(canvases.begin(), canvases.end(), &canvas) == canvases.end()) canvases.push_back(&canvas);
}

void CanvasService::Remove(Canvas& canvas) {
    std::erase(canvases, &canvas);
}

// Recurses up to the nearest canvas, then lays out each level on the way back. That canvas's node
// starts afresh, so nothing above a nested canvas affects it. On false, `out` is not written.
bool CanvasService::NodeOf(const Object& object, Node& out) {
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        out = RootNode(*canvas);
        ApplyGroup(object, out);
        return true;
    }
    if (!object.Parent()) return false;
    Node parent;
    if (!NodeOf(*object.Parent(), parent)) return false;
    out = Layout(object, parent);
    return true;
}

// Visits a parent before its children and siblings in order, so later visits lie on top. An
// inactive child drops its whole subtree.
template <typename Visit>
void CanvasService::Walk(Object& object, const Node& node, Visit& visit) {
    visit(object, node);
    for (Object* child : object.Children()) {
        // A canvas inside a canvas is drawn on its own, by its sort order.
        if (!child->ActiveInHierarchy() || child->GetComponent<Canvas>()) continue;
        Walk(*child, Layout(*child, node), visit);
    }
}

// Runs before each draw and raycast, so a changed sortOrder counts at once. Canvases with equal
// values keep their present order: 2, 0, 2 becomes 0, 2, 2 with the first 2 still ahead of the
// other.
void CanvasService::SortCanvases() {
    // Insertion sort: stable, in place and allocation-free for a handful of canvases.
    for (size_t i = 1; i < canvases.size(); ++i)
        for (size_t j = i; j > 0 && canvases[j - 1]->sortOrder > canvases[j]->sortOrder; --j)
            std::swap(canvases[j - 1], canvases[j]);
}

void CanvasService::Draw(RenderFrame& frame) {
    SortCanvases();
    // One running number covers all canvases, and images and texts alike, since those go into
    // separate frame lists.
    order = 0;
    auto visit = [&](Object& object, const Node& node) {
        for (Component* c : object.Components())
            if (auto* g = dynamic_cast<Graphic*>(c); g && g->Enabled()) g->Draw(frame, node, order++);
    };
    for (Canvas* canvas : canvases) {
        Object& root = canvas->GetObject();
        Node node;
        // The result needs no check: the root carries a Canvas, so NodeOf succeeds.
        NodeOf(root, node);
        Walk(root, node, visit);
    }
}

// Walks everything in draw order and lets each match replace the one before, so the last one left
// is the topmost. There is no early exit.
Graphic* CanvasService::Raycast(Vec3 pixel, bool* interactable) {
    SortCanvases();
    Graphic* hit = nullptr;
    // Also what the caller receives when nothing is hit.
    bool hitInteractable = true;
    auto visit = [&](Object& object, const Node& node) {
        // Skips just this object, but the children inherit the false flag and are skipped in turn.
        if (!node.blocks) return;
        UiAffine inverse;
        if (!node.toScreen.Invert(inverse)) return;
        // Testing in canvas units lets a turned element be hit by its real shape, not its screen
        // bounds. Parents do not clip: a child outside its parent's rectangle can still be hit.
        UiPoint local = inverse.Apply({pixel.x, pixel.y});
        if (!node.rect.Contains(local)) return;
        for (Component* c : object.Components())
            if (auto* g = dynamic_cast<Graphic*>(c); g && g->Enabled() && g->raycastTarget) {
                hit = g;
                hitInteractable = node.interactable;
            }
    };
    for (Canvas* canvas : canvases) {
        Object& root = canvas->GetObject();
        Node node;
        NodeOf(root, node);
        Walk(root, node, visit);
    }
    if (interactable) *interactable = hitInteractable;
    return hit;
}

}  // namespace eng

#include "kit/ui/UICanvasPoints.h"

#include "platform/core/Object.h"

namespace Brantik {

namespace {

eng::UiPoint PivotInCanvas(const eng::Object& element, const eng::CanvasService::Node& node) {
    const eng::RectTransform* rt = element.GetComponent<eng::RectTransform>();
    eng::UiPoint pivot = rt ? rt->pivot : eng::UiPoint{0.5f, 0.5f};
    return {node.rect.x + node.rect.width * pivot.x, node.rect.y + node.rect.height * pivot.y};
}

}  // namespace

bool UICanvasPoints::ScreenPivot(const eng::Object& element, eng::UiPoint& out) {
    eng::CanvasService::Node node;
    if (!eng::CanvasService::NodeOf(element, node)) return false;
    // The element's own scale and turn are about its pivot, so the parent's mapping places it.
    out = node.toScreen.Apply(PivotInCanvas(element, node));
    return true;
}

bool UICanvasPoints::LocalPositionAt(const eng::Object& element, eng::UiPoint screenPoint, eng::Vec3& out) {
    eng::CanvasService::Node node, parent;
    if (!element.Parent() || !eng::CanvasService::NodeOf(element, node) ||
        !eng::CanvasService::NodeOf(*element.Parent(), parent))
        return false;
    // The parent's mapping: the element's own scale (zero while it pops) must not get in the way.
    eng::UiAffine toCanvas;
    if (!parent.toScreen.Invert(toCanvas)) return false;
    eng::UiPoint now = PivotInCanvas(element, node);
    eng::UiPoint wanted = toCanvas.Apply(screenPoint);
    eng::Vec3 p = element.LocalPosition();
    out = {p.x + wanted.x - now.x, p.y + wanted.y - now.y, p.z};
    return true;
}

bool UICanvasPoints::ScreenPointNear(const eng::Object& emitter, eng::Vec3 worldPoint, eng::UiPoint& out) {
    eng::CanvasService::Node node;
    if (!eng::CanvasService::NodeOf(emitter, node)) return false;
    eng::Vec3 from = emitter.Position();
    eng::UiPoint pivot = PivotInCanvas(emitter, node);
    out = node.toScreen.Apply({pivot.x + worldPoint.x - from.x, pivot.y + worldPoint.y - from.y});
    return true;
}

}  // namespace Brantik

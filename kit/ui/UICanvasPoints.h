#pragma once
// Canvas elements are placed by their rectangles, not by their objects' positions, so a move "to
// where another element is" has to go through the laid-out canvas: these helpers give an element's
// pivot in screen pixels and the local offset that puts another element's pivot on such a point.

#include "platform/canvas/Canvas.h"
#include "platform/core/Math.h"

namespace Brantik {

class UICanvasPoints {
public:
    // The pivot of `element` in screen pixels; false when it is not under a canvas.
    static bool ScreenPivot(const eng::Object& element, eng::UiPoint& out);
    // The local position of `element` that puts its pivot on `screenPoint` (pixels); false when it
    // is not under a canvas or a parent above it is scaled flat.
    static bool LocalPositionAt(const eng::Object& element, eng::UiPoint screenPoint, eng::Vec3& out);
    // Where a point of the world's space (a particle) near `emitter` shows: the emitter's pivot on
    // screen, offset by the point's distance from the emitter's position in canvas units.
    static bool ScreenPointNear(const eng::Object& emitter, eng::Vec3 worldPoint, eng::UiPoint& out);
};

}  // namespace Brantik

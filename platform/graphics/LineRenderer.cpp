/*
 * Breaks a polyline into straight segments and adds each to the frame's lines with one width and
 * one colour. Points are kept as given and are taken to world space only while drawing.
 */
#include "platform/graphics/LineRenderer.h"

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void LineRenderer::Describe(TypeBuilder<LineRenderer>& t) {
    t.Base<Renderer>()
        .Field("points", &LineRenderer::points)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor);
}

// An index out of range is ignored here, and reads as the zero vector in GetPosition.
void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index >= 0 && index < PositionCount()) points[static_cast<std::size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < PositionCount() ? points[static_cast<std::size_t>(index)] : Vec3{};
}

void LineRenderer::Draw(RenderFrame& frame, RenderService&) {
    int n = PositionCount();
    if (n < 2) return;
    // Four points give three segments, or four when looped; `i % n` then brings the last one back
    // to point 0.
    int segments = loop ? n : n - 1;
    float w1 = endWidth < 0 ? startWidth : endWidth;
    // Red alone decides whether the end colour counts as unset.
    Color c1 = endColor.r < 0 ? startColor : endColor;
    const glm::mat4& m = GetObject().LocalToWorld();
    auto at = [&](int i) {
        Vec3 p = points[static_cast<std::size_t>(i % n)];
        return useWorldSpace ? p : TransformPoint(m, p);
    };
    // With two segments t is 0.25 and 0.75, so the exact start and end values are not reached.
    for (int i = 0; i < segments; ++i) {
        // Each segment takes the values at its middle along the line.
        float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        frame.lines.push_back({at(i), at(i + 1), Lerp(startWidth, w1, t), Lerp(startColor, c1, t)});
    }
}

}  // namespace eng

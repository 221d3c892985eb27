#pragma once
// A polyline drawn as camera-facing ribbons, one segment between each pair of neighbouring points.
// Points are in world space, or in the object's space when `useWorldSpace` is false. Width and
// colour run from the start values to the end values along the line.
// Content: {"type": "LineRenderer", "points": [[0,0,0], [0,1,0]], "startWidth": 0.05,
//           "startColor": [1,0,0,1], "endColor": [1,0,0,0], "loop": false}

#include <vector>

#include "platform/graphics/Renderer.h"

namespace eng {

class LineRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<LineRenderer>& t);

    std::vector<Vec3> points;
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.05f;  // metres
    float endWidth = -1.0f;    // negative: the start width
    Color startColor = Color::White();
    Color endColor{-1, -1, -1, -1};  // negative: the start colour

    int PositionCount() const { return static_cast<int>(points.size()); }
    // Keeps the capacity, so a line that changes length within it does not allocate.
    void SetPositionCount(int count) { points.resize(static_cast<std::size_t>(count < 0 ? 0 : count)); }
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    void SetWidth(float width) { startWidth = endWidth = width; }
    void SetColor(Color color) { startColor = endColor = color; }

    void Draw(RenderFrame& frame, RenderService& service) override;
};

}  // namespace eng

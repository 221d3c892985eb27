#pragma once
// The window's performance overlay (F3): frames per second, a graph of the last frames' times against
// the 60 Hz budget, draw calls, triangles and heap allocations of the frame. The numbers are
// refreshed twice a second so their texts are not rendered anew every frame; the graph moves every
// frame. It draws into the frame's UI lists after everything else.

#include <array>
#include <cstdint>

#include "platform/render/RenderFrame.h"

namespace Tarvo {

struct FrameCost {
    float seconds = 0;  // wall time of the whole frame, drawing included
    int drawCalls = 0;
    int triangles = 0;
    long allocations = 0;  // heap allocations on the frame thread
    float sceneScale = 1;  // the 3D picture's share of the resolution
};

class PerformanceOverlay {
public:
    void Toggle() { shown = !shown; }
    bool Shown() const { return shown; }
    // Records a finished frame.
    void Add(const FrameCost& cost);
    // Appends the overlay to `frame` for a surface of `width` x `height` pixels (nothing while hidden).
    void Draw(eng::RenderFrame& frame, int width, int height) const;

private:
    static constexpr int kHistory = 120;
    static constexpr int kLines = 4;
    std::array<float, kHistory> history{};  // frame times in seconds, a ring
    int next = 0;
    bool shown = false;
    // What the texts show, and what is gathered towards their next refresh.
    std::array<std::array<char, 48>, kLines> lines{};
    double gatheredSeconds = 0;
    long gatheredFrames = 0, gatheredAllocations = 0;
    int lastDrawCalls = 0, lastTriangles = 0;
    float lastSceneScale = 1;
};

}  // namespace Tarvo

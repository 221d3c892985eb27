/*
 * Gathers the cost of finished frames and turns it into a panel of rectangles and texts appended
 * to a frame. Add puts each frame's time into a ring at once, but rewrites the text lines only
 * after half a second of frame time has gathered. Draw just reads that state, so the graph moves
 * while the numbers hold still long enough to read.
 */
#include "app/PerformanceOverlay.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace Tarvo {

namespace {
constexpr double kRefreshSeconds = 0.5;
constexpr float kBudget = 1.0f / 60.0f;
}  // namespace

void PerformanceOverlay::Add(const FrameCost& cost) {
    history[static_cast<std::size_t>(next)] = cost.seconds;
    // After the step, `next` is the slot to be overwritten next, which is also the oldest; Draw
    // starts its graph there.
    next = (next + 1) % kHistory;
    gatheredSeconds += cost.seconds;
    ++gatheredFrames;
    gatheredAllocations += cost.allocations;
    // These show the latest frame alone, while time and allocations are averaged over the gathered
    // frames.
    lastDrawCalls = cost.drawCalls;
    lastTriangles = cost.triangles;
    lastSceneScale = cost.sceneScale;
    // An empty first line means no text has been written yet, so the very first frame fills the
    // lines without waiting.
    if (gatheredSeconds < kRefreshSeconds && lines[0][0] != 0) return;
    // Frames over total time, not a mean of single rates: 40 frames in 0.5 s give 80 fps and 12.5
    // ms. Both divisions are guarded against zero.
    double fps = gatheredSeconds > 0 ? static_cast<double>(gatheredFrames) / gatheredSeconds : 0;
    double ms = gatheredFrames ? gatheredSeconds * 1000.0 / static_cast<double>(gatheredFrames) : 0;
    std::snprintf(lines[0].data(), lines[0].size(), "%.0f fps  %.1f ms  3D at %.0f%%", fps, ms,
                  static_cast<double>(lastSceneScale) * 100.0);
    std::snprintf(lines[1].data(), lines[1].size(), "%d draw calls", lastDrawCalls);
    std::snprintf(lines[2].data(), lines[2].size(), "%d triangles", lastTriangles);
    std::snprintf(lines[3].data(), lines[3].size(), "%.1f allocations a frame",
                  gatheredFrames
                      ? static_cast<double>(gatheredAllocations) / static_cast<double>(gatheredFrames)
                      : 0.0);
    gatheredSeconds = 0;
    gatheredFrames = 0;
    gatheredAllocations = 0;
}

void PerformanceOverlay::Draw(eng::RenderFrame& frame, int width, int height) const {
    if (!shown || width <= 0 || height <= 0) return;
    const float unit = static_cast<float>(height) / 960.0f;  // the window's default height
    const float margin = 12 * unit, lineHeight = 26 * unit, graphHeight = 80 * unit;
    const float panelWidth = std::min(static_cast<float>(width) - 2 * margin, 300 * unit);
    // The three margins lie above the texts, between texts and graph, and below the graph. At a
    // height of 960 this is 4 * 26 + 80 + 36 = 220 pixels.
    const float panelHeight = kLines * lineHeight + graphHeight + 3 * margin;
    const float left = margin, top = static_cast<float>(height) - margin;
    std::uint32_t order = 0xFFFF0000u;  // above every canvas
    auto rect = [&](float x, float y, float w, float h, eng::Color color) {
        eng::UiImage image;
        image.rect = {x, y, w, h};
        image.color = color;
        // Each piece gets the next higher order, so the calls below must run from back to front:
        // panel, bars, budget line, texts.
        image.order = order++;
        frame.images.push_back(image);
    };
    rect(left, top - panelHeight, panelWidth, panelHeight, {0.05f, 0.06f, 0.1f, 0.72f});

    // The graph: one bar a frame, oldest on the left; green within the budget, red beyond. The line
    // marks 16.7 ms, drawn at half the graph's height.
    const float graphLeft = left + margin, graphBottom = top - panelHeight + margin;
    const float graphWidth = panelWidth - 2 * margin, barWidth = graphWidth / kHistory;
    for (int i = 0; i < kHistory; ++i) {
        float seconds = history[static_cast<std::size_t>((next + i) % kHistory)];
        // Slots not yet filled hold 0 and leave a gap on the left until the ring is full.
        if (seconds <= 0) continue;
        // A frame of 25 ms fills three quarters of the height; from 33.3 ms on, the bar is cut off
        // at the top.
        float h = std::min(seconds / kBudget * 0.5f, 1.0f) * graphHeight;
        // The 2% of tolerance keeps frames up to 17.0 ms green, so small timing jitter at 60 Hz
        // does not turn bars red.
        eng::Color color = seconds <= kBudget * 1.02f ? eng::Color{0.35f, 0.9f, 0.45f, 0.95f}
                                                      : eng::Color{1.0f, 0.35f, 0.3f, 0.95f};
        rect(graphLeft + static_cast<float>(i) * barWidth, graphBottom,
             std::max(barWidth - unit * 0.5f, 1.0f), h, color);
    }
    rect(graphLeft, graphBottom + graphHeight * 0.5f, graphWidth, std::max(unit, 1.0f), {1, 1, 1, 0.6f});

    for (int i = 0; i < kLines; ++i) {
        const auto& line = lines[static_cast<std::size_t>(i)];
        if (!line[0]) continue;
        eng::UiText text;
        text.text = std::string_view(line.data());
        text.rect = {graphLeft, top - margin - static_cast<float>(i + 1) * lineHeight, graphWidth,
                     lineHeight};
        text.size = 20 * unit;
        text.align = eng::TextAlign::Left;
        text.color = {1, 1, 1, 1};
        text.order = order++;
        frame.texts.push_back(text);
    }
}

}  // namespace Tarvo

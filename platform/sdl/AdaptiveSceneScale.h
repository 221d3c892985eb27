#pragma once
// Picks the resolution of the 3D pass from how long frames take: full resolution while frames keep
// to their budget, one step lower each time a run of frames misses it, and now and then a step back
// up to see whether the budget allows it again (a failed try waits twice as long before the next).
// The UI is not its business: it stays at full resolution. Real time, seconds; main thread only.

#include <array>

namespace eng {

class AdaptiveSceneScale {
public:
    struct Settings {
        float budgetSeconds = 1.0f / 60.0f;
        // A run averaging above budget x this misses; a little over 1 so a display's own timing
        // jitter does not count.
        float missFactor = 1.03f;
        int framesPerVerdict = 20;
        // Longer frames are hitches (a scene loading, the window moved), not the picture's cost.
        float hitchSeconds = 0.25f;
        float firstRetrySeconds = 2.0f, longestRetrySeconds = 16.0f;
        // The scales tried, full first; each is the share of the resolution on both axes.
        // Smaller steps do not pay for the copy that stretches the picture (on llvmpipe 0.8 runs no
        // faster than full resolution).
        std::array<float, 3> steps{1.0f, 0.7f, 0.55f};
    };

    AdaptiveSceneScale() : AdaptiveSceneScale(Settings{}) {}
    explicit AdaptiveSceneScale(const Settings& settings);

    // The real duration of the frame just shown; returns the scale for the next one.
    float AddFrame(float seconds);
    float Scale() const { return settings.steps[step]; }
    // Back to full resolution with no history.
    void Reset();

private:
    void StartRun();

    Settings settings;
    std::size_t step = 0;
    float runSeconds = 0;
    int runFrames = 0;
    float secondsAtStep = 0;  // since the last change of step
    float retrySeconds = 0;   // at a lowered step, how long before trying the one above
    bool trying = false;      // the step was just raised: its first run decides whether it stays
};

}  // namespace eng

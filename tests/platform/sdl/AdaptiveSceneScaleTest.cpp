#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/sdl/AdaptiveSceneScale.h"

namespace eng {
namespace {

// A machine whose frame costs `fixed` seconds plus `pixels` seconds at full resolution, the
// pixels' part shrinking with the area drawn; `at` says which cost holds at a time.
struct Machine {
    float fixed, pixels;
    float Frame(float scale) const { return fixed + pixels * scale * scale; }
};

struct Played {
    std::map<float, float> secondsAt;  // by scale
    float fullAgainAt = -1;            // last time the scale went back to 1
    float last = 1;
};

Played Play(
    float seconds, const std::function<Machine(float)>& machineAt,
    const std::function<float(float)>& extraAt = [](float) { return 0.0f; }) {
    AdaptiveSceneScale adaptive;
    Played run;
    float scale = 1;
    for (float now = 0; now < seconds;) {
        float frame = machineAt(now).Frame(scale) + extraAt(now);
        run.secondsAt[scale] += frame;
        now += frame;
        float next = adaptive.AddFrame(frame);
        if (next == 1.0f && scale != 1.0f) run.fullAgainAt = now;
        scale = next;
    }
    run.last = scale;
    return run;
}

float Share(const Played& run, float scale) {
    float total = 0;
    for (const auto& [s, t] : run.secondsAt) total += t;
    auto it = run.secondsAt.find(scale);
    return it == run.secondsAt.end() ? 0.0f : it->second / total;
}

TEST(AdaptiveSceneScale, SettlesOnTheLargestScaleThatKeepsTheBudget) {
    struct Case {
        const char* what;
        Machine machine;
        float settled;     // the scale most of the time goes to
        float atLeast;     // its share of the time
        float fullAtMost;  // the share spent trying full resolution
    };
    const Case cases[] = {
        {"within budget at full resolution", {0.004f, 0.010f}, 1.0f, 1.0f, 1.0f},
        // 19 ms at full, 10.8 ms at 0.7: tries of full resolution grow rare.
        {"only a smaller picture keeps it", {0.003f, 0.016f}, 0.7f, 0.9f, 0.08f},
        {"nothing keeps it", {0.030f, 0.040f}, 0.55f, 0.95f, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Played run = Play(120, [&](float) { return c.machine; });
        EXPECT_GE(Share(run, c.settled), c.atLeast);
        EXPECT_LE(Share(run, 1.0f), c.fullAtMost);
        EXPECT_EQ(run.last, c.settled);
    }
}

TEST(AdaptiveSceneScale, GoesBackToFullResolutionOnceTheLoadIsGone) {
    const Machine busy{0.030f, 0.040f}, idle{0.004f, 0.010f};
    Played run = Play(40, [&](float now) { return now < 20 ? busy : idle; });
    EXPECT_EQ(run.last, 1.0f);
    EXPECT_GT(run.fullAgainAt, 20.0f);
    EXPECT_LT(run.fullAgainAt, 25.0f) << "full resolution within a few seconds of the load going";
}

TEST(AdaptiveSceneScale, HitchesDoNotLowerTheResolution) {
    // A scene load of half a second every three seconds, otherwise well within budget.
    Played run = Play(
        30,
        [](float) {
            return Machine{0.004f, 0.010f};
        },
        [](float now) { return static_cast<int>(now * 60) % 180 == 0 ? 0.5f : 0.0f; });
    EXPECT_EQ(Share(run, 1.0f), 1.0f);
}

}  // namespace
}  // namespace eng

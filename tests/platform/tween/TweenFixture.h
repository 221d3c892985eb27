#pragma once
// A tween system with a few animated boxes and a frame stepper.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/TweenSystem.h"

namespace tween_test {

struct Box {
    float value = 0;
    eng::Vec3 position;
    eng::Quat rotation;
    eng::Color color;
    int writes = 0;
};

class TweenFixture : public ::testing::Test {
protected:
    eng::TweenSystem tweens{64};
    Box box;
    Box other;

    // A linear float tween of b.value, so that values are easy to predict.
    eng::Tween Value(Box& b, float to, float duration) {
        return tweens
            .To(
                &b, [&b] { return b.value; },
                [&b](float v) {
                    b.value = v;
                    ++b.writes;
                },
                to, duration)
            .SetEase(eng::EaseType::Linear);
    }

    eng::Tween Move(Box& b, eng::Vec3 to, float duration) {
        return tweens.To(
            &b, [&b] { return b.position; }, [&b](eng::Vec3 v) { b.position = v; }, to, duration);
    }

    // `seconds` of frames of `step` each, on both clocks.
    void Run(float seconds, float step = 0.25f) {
        int frames = static_cast<int>(std::lround(seconds / step));
        for (int i = 0; i < frames; ++i) tweens.Update(step, step);
    }
};

}  // namespace tween_test

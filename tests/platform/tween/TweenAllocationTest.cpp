// A steady frame of live tweens allocates nothing: every allocation of this test binary is counted.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/tween/TweenSystem.h"
#include "tests/support/AllocationCounter.h"

namespace {
// Allocations may come from any thread, hence the atomic. It is constant-initialised, so it is
// ready even for allocations made while other statics are being set up.
std::atomic<long> allocations{0};
}

// This expands to definitions of the global operator new and delete, which must not sit in a
// namespace. That is why the unnamed one is closed before it and opened again after it.
TARVO_COUNT_ALLOCATIONS(allocations.fetch_add(1, std::memory_order_relaxed))

namespace {

using eng::Vec3;

// Each completion starts the next tween with a copy of this object. The copies hold pointers, so
// they all drive the same float, and 0.05 s is about three frames of 1/60 s.
struct Chain {
    eng::TweenSystem* system;
    float* value;
    void operator()() const {
        system
            ->To(
                value, nullptr, [v = value](float x) { *v = x; }, 1.0f, 0.05f)
            .OnComplete(*this);
    }
};

TEST(TweenAllocation, ASteadyFrameOfTwoHundredTweensAllocatesNothing) {
    eng::TweenSystem system;
    float values[100] = {};
    Vec3 positions[80];
    eng::Quat rotations[10];
    Vec3 scales[10];
    for (float& v : values) {
        system
            .To(
                &v, [&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.5f)
            .SetLoops(-1, eng::LoopType::Yoyo);
    }
    for (Vec3& p : positions) {
        system
            .To(
                &p, [&p] { return p; }, [&p](Vec3 x) { p = x; }, Vec3{1, 2, 3}, 0.7f)
            .SetLoops(-1)
            .SetUpdate(true);
    }
    for (eng::Quat& q : rotations) {
        system
            .Rotate(
                &q, [&q] { return q; }, [&q](eng::Quat x) { q = x; }, eng::Quat::Euler(0, 90, 0), 0.3f)
            .SetLoops(-1, eng::LoopType::Yoyo);
    }
    for (Vec3& s : scales) {
        system
            .Punch(
                &s, [&s] { return s; }, [&s](Vec3 x) { s = x; }, {1, 1, 1}, 0.4f)
            .SetLoops(-1);
    }
    // Tweens that end and start again from their callbacks every few frames.
    float chained[4] = {};
    for (float& c : chained) Chain{&system, &c}();
    // 100 floats, 80 positions, 10 rotations, 10 scales and 4 chains.
    ASSERT_EQ(system.ActiveCount(), 204u);

    system.Update(1.0f / 60, 1.0f / 60);  // warm-up
    long before = allocations.load();
    // 300 frames are 5 s, long enough for every loop to wrap and every chain to restart many times
    // inside the counted stretch.
    for (int frame = 0; frame < 300; ++frame) system.Update(1.0f / 60, 1.0f / 60);
    long during = allocations.load() - before;

    EXPECT_EQ(during, 0);
    EXPECT_EQ(system.ActiveCount(), 204u);
    // Guards against passing because nothing ran. With the warm-up frame, 301 frames are about
    // 5.017 s, just into a forward leg of 0.5 s, so the value has left 0 again.
    EXPECT_NE(values[0], 0.0f);
}

}  // namespace

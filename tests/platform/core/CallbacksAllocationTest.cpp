// Subscribing and unsubscribing in a steady frame allocates nothing: the snapshots the lists
// retire are collected at the end of the frame and taken again by the next change. Every allocation
// of this test binary is counted.

#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/Callbacks.h"
#include "tests/support/AllocationCounter.h"

namespace {
std::atomic<long> allocations{0};
}

TARVO_COUNT_ALLOCATIONS(allocations.fetch_add(1, std::memory_order_relaxed))

namespace {

struct Behaviour {
    int heard = 0;
    void Hear() { ++heard; }
    void HearToo() { heard += 10; }
};

TEST(CallbacksAllocation, ChangingListsInASteadyFrameAllocatesNothing) {
    eng::Action doAction, onDeath;
    Behaviour a, b;
    // A load: lists change, and the frame's end collects what they retired.
    for (int i = 0; i < 8; ++i) {
        doAction.Add(&a, &Behaviour::Hear);
        onDeath.Add(&b, &Behaviour::Hear);
        doAction.Clear();
        onDeath.Remove(&b, &Behaviour::Hear);
    }
    eng::CallbackGarbage::Collect();

    const long before = allocations.load();
    for (int frame = 0; frame < 100; ++frame) {
        // A mode switch (clear, then the new handler) and a subscription made at a beat.
        doAction.Clear();
        doAction.Add(&a, frame % 2 ? &Behaviour::Hear : &Behaviour::HearToo);
        onDeath.Add(&b, &Behaviour::Hear);
        doAction.Invoke();
        onDeath.Invoke();
        onDeath.Remove(&b, &Behaviour::Hear);
        eng::CallbackGarbage::Collect();
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_EQ(a.heard, 50 * 1 + 50 * 10);
    EXPECT_EQ(b.heard, 100);
}

}  // namespace

/*
 * Drives a world frame by frame to check when delayed calls and per-frame routines run, and when
 * they are dropped. The fixture holds one owner component and a flag that the scheduled callbacks
 * set; FiringFrame steps the world until the flag goes up. Tests that reuse the flag clear it
 * before scheduling again. The count of pending calls, checked at the end of several tests, shows
 * that finished, cancelled and dropped calls leave the queue.
 */
#include <memory>

#include "CoreTestSupport.h"

namespace {

using coretest::Recorder;
using eng::Clock;
using eng::Time;

// One owner component; frames of 0.1 s.
class DelayedCallTest : public coretest::WorldTest {
protected:
    // A fixed step of zero turns physics steps off, so a frame here is just the update and the
    // passes after it.
    DelayedCallTest() { Time::SetFixedDeltaTime(0); }
    // The frame (1-based) in which a call fires, 0 if not within `frames`.
    int FiringFrame(int frames) {
        for (int i = 1; i <= frames; ++i) {
            // FiringFrame leaves the flag set when it returns, so a caller that schedules again
            // must clear it first or frame 1 is reported.
            world.Frame(0.1f);
            if (fired) return i;
        }
        return 0;
    }
    // Members are built in declaration order: the object must come before the owner, which is
    // added to it.
    eng::Object& object = world.CreateObject("owner");
    Recorder& owner = Add(object);
    bool fired = false;
};

TEST_F(DelayedCallTest, EachClockCountsItsOwnTime) {
    // With the game clock at scale 0.5, a 0.1 s frame counts 0.05 s, so a 0.3 s delay runs out in
    // frame 6. The real clock ignores the scale and fires in frame 3. The frame clock reads the
    // delay as a number of frames, so 4 means frame 4 even with time stopped.
    struct Case {
        Clock clock;
        float scale, delay;
        int frame;
    } cases[] = {
        {Clock::Game, 1, 0.3f, 3}, {Clock::Game, 0.5f, 0.3f, 6}, {Clock::Game, 0, 0.3f, 0},
        {Clock::Game, 1, 0, 1},    {Clock::Real, 0, 0.3f, 3},    {Clock::Real, 0.5f, 0.3f, 3},
        {Clock::Frames, 0, 4, 4},  {Clock::Frames, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "clock " << static_cast<int>(c.clock) << " scale " << c.scale);
        fired = false;
        Time::SetTimeScale(c.scale);
        owner.WaitToExecute([this] { fired = true; }, c.delay, c.clock);
        EXPECT_EQ(FiringFrame(20), c.frame);
        // The game clock call at scale 0 is still waiting here; left in place, it would set the
        // flag during the next case.
        owner.CancelAllDelayedCalls();
    }
    EXPECT_EQ(world.PendingDelayedCalls(), 0);
}

TEST_F(DelayedCallTest, RoutinesGetTheirClocksDeltaAndKeepTheirState) {
    Time::SetTimeScale(0.5f);
    std::vector<float> gameSteps, realSteps;
    // A routine with its own counter: it must run the same callable each frame, not a fresh copy.
    owner.StartRoutine([&gameSteps, n = 0](float dt) mutable {
        gameSteps.push_back(dt);
        // The counter goes 1, 2, 3 and the third run returns false, which ends the routine. A
        // fresh copy each frame would restart at 0 and go on through all six frames.
        return ++n < 3;
    });
    owner.StartRoutine(
        [&realSteps](float dt) {
            realSteps.push_back(dt);
            return realSteps.size() < 2;
        },
        Clock::Real);
    for (int i = 0; i < 6; ++i) world.Frame(0.1f);
    // Game routines receive the scaled delta, 0.1 × 0.5 = 0.05, while the real clock's routine
    // below gets the full 0.1.
    EXPECT_EQ(gameSteps, (std::vector<float>{0.05f, 0.05f, 0.05f}));
    EXPECT_EQ(realSteps, (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(world.PendingDelayedCalls(), 0);

    // Move-only state is fine too.
    int seen = 0;
    // A unique_ptr capture makes the lambda impossible to copy, so this line compiles only if
    // StartRoutine moves its callable.
    owner.StartRoutine([&seen, p = std::make_unique<int>(7)](float) {
        seen += *p;
        return false;
    });
    world.Frame(0.1f);
    EXPECT_EQ(seen, 7);
}

TEST_F(DelayedCallTest, DroppedWithTheObjectButNotWithTheComponent) {
    struct Case {
        const char* what;
        void (*act)(eng::World&, eng::Object&, Recorder&);
        bool fires;
    } cases[] = {
        {"component disabled", [](eng::World&, eng::Object&, Recorder& r) { r.SetEnabled(false); }, true},
        {"object deactivated and back",
         [](eng::World&, eng::Object& o, Recorder&) {
             o.SetActive(false);
             o.SetActive(true);
         },
         false},
        {"parent deactivated",
         [](eng::World& w, eng::Object& o, Recorder&) {
             eng::Object& parent = w.CreateObject("parent");
             o.SetParent(&parent);
             parent.SetActive(false);
             parent.SetActive(true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fired = false;
        // The first case leaves the component disabled, so it is switched on again before the next
        // call is scheduled.
        owner.SetEnabled(true);
        owner.WaitToExecute([this] { fired = true; }, 0.2f);
        bool routineRan = false;
        // The comma expression sets the flag and then returns false, so the routine ends after one
        // run.
        owner.StartRoutine([&routineRan](float) { return routineRan = true, false; }, Clock::Real);
        c.act(world, object, owner);
        EXPECT_EQ(FiringFrame(5) != 0, c.fires);
        EXPECT_EQ(routineRan, c.fires);
        EXPECT_EQ(world.PendingDelayedCalls(), 0);
    }
}

TEST_F(DelayedCallTest, DroppedWhenTheOwnerIsDestroyed) {
    // The 0.25 s delay outlasts the one 0.1 s frame run below, so both calls are still pending
    // when their owners are destroyed.
    owner.WaitToExecute([this] { fired = true; }, 0.25f);
    eng::Object& other = world.CreateObject("other");
    Recorder& second = Add(other);
    bool secondFired = false;
    second.WaitToExecute([&] { secondFired = true; }, 0.25f);
    world.Frame(0.1f);
    world.Destroy(object);
    // The first owner goes with its whole object, this one as a lone component; the calls of both
    // must be dropped.
    world.Destroy(second);
    EXPECT_EQ(FiringFrame(5), 0);
    EXPECT_FALSE(secondFired);
    EXPECT_EQ(world.PendingDelayedCalls(), 0);
}

TEST_F(DelayedCallTest, ACallMayScheduleAnother) {
    std::vector<long> frames;
    // The scheduled lambdas hold this function by reference, so it has to outlive the frames run
    // below.
    std::function<void()> again = [&] {
        frames.push_back(Time::FrameCount());
        if (frames.size() < 3) owner.WaitToExecute([&] { again(); }, 0);
    };
    owner.WaitToExecute([&] { again(); }, 0);
    for (int i = 0; i < 5; ++i) world.Frame(0.1f);
    // A call scheduled during the pass waits for the next frame's pass, even with no delay.
    EXPECT_EQ(frames, (std::vector<long>{1, 2, 3}));
}

TEST_F(DelayedCallTest, CancelByHandleAndStaleHandles) {
    auto handle = owner.WaitToExecute([this] { fired = true; }, 0.2f);
    EXPECT_TRUE(handle.Valid());
    owner.CancelDelayedCall(handle);
    EXPECT_FALSE(handle.Valid());
    EXPECT_EQ(FiringFrame(4), 0);

    // A handle kept after its call ran must not cancel the call that reuses the slot.
    auto first = owner.WaitToExecute([] {}, 0);
    auto copy = first;
    world.Frame(0.1f);
    auto second = owner.WaitToExecute([this] { fired = true; }, 0.1f);
    // Without the shared slot, cancelling the stale copy would prove nothing, so the test stops
    // here if the slot was not reused.
    ASSERT_EQ(second.index, copy.index);
    owner.CancelDelayedCall(copy);
    EXPECT_EQ(FiringFrame(2), 1);

    // A routine may cancel itself.
    int runs = 0;
    // The handle is declared first because the routine captures it by reference; it is filled in
    // before the first frame runs the routine.
    eng::DelayedCallHandle self;
    self = owner.StartRoutine([&](float) {
        ++runs;
        owner.CancelDelayedCall(self);
        // Returning true asks for another run, so a count of 1 shows that the cancel made during
        // the run wins.
        return true;
    });
    for (int i = 0; i < 3; ++i) world.Frame(0.1f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(world.PendingDelayedCalls(), 0);
}

}  // namespace

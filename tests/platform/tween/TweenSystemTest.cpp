// Timing and control of tweens: loops, clocks, delays, pause, rewind, kill, handles and targets.

#include "platform/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "tests/platform/tween/TweenFixture.h"

namespace {

using eng::EaseType;
using eng::LoopType;
using eng::TweenHandle;
using tween_test::Box;
using tween_test::TweenFixture;

using TweenTest = TweenFixture;

// The last value is compared exactly, as the tween must write its end and not a sum of steps. The
// extra second at the end would show a second completion.
TEST_F(TweenTest, RunsToItsEndAndCompletesOnce) {
    int completions = 0;
    TweenHandle h = Value(box, 10.0f, 1.0f).OnComplete([&] { ++completions; });
    Run(0.5f);
    EXPECT_FLOAT_EQ(box.value, 5.0f);
    EXPECT_TRUE(tweens.IsPlaying(h));
    Run(0.5f);
    EXPECT_EQ(box.value, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.IsActive(h));
    Run(1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, UsesOutQuadWhenNoEaseIsNamed) {
    // Built directly, since the fixture's Value sets a linear ease. OutQuad is 1 - 0.5 * 0.5 =
    // 0.75 at half time.
    tweens.To(
        &box, [&] { return box.value; }, [&](float v) { box.value = v; }, 1.0f, 1.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(box.value, 0.75f);
}

TEST_F(TweenTest, BackEaseOvershootsTheEndValue) {
    Move(box, {1, 1, 1}, 1.0f).SetEase(EaseType::OutBack);
    Run(0.5f);
    EXPECT_NEAR(box.position.x, 1.0877f, 1e-3f);
    // However far the curve went past the end, the last write must be the end value itself.
    Run(0.5f);
    EXPECT_EQ(box.position, eng::Vec3(1, 1, 1));
}

struct LoopCase {
    const char* name;
    // Number of legs to run; -1 runs without end.
    int loops;
    LoopType type;
    float at;  // seconds after the start of a 1 s tween from 0 to 1
    float value;
    bool finished;
};

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    const LoopCase cases[] = {
        {"once", 1, LoopType::Restart, 1.0f, 1.0f, true},
        {"restart in the third loop", 3, LoopType::Restart, 2.25f, 0.25f, false},
        {"restart three", 3, LoopType::Restart, 3.0f, 1.0f, true},
        {"yoyo second leg runs back", 2, LoopType::Yoyo, 1.25f, 0.75f, false},
        {"yoyo of two legs ends at the start", 2, LoopType::Yoyo, 2.0f, 0.0f, true},
        {"yoyo third leg runs forward", 3, LoopType::Yoyo, 2.25f, 0.25f, false},
        {"yoyo of three legs ends at the end", 3, LoopType::Yoyo, 3.0f, 1.0f, true},
        {"endless restart", -1, LoopType::Restart, 7.25f, 0.25f, false},
        {"endless yoyo in an odd leg", -1, LoopType::Yoyo, 7.25f, 0.75f, false},
        {"endless yoyo in an even leg", -1, LoopType::Yoyo, 10.5f, 0.5f, false},
    };
    // Small frames, and the whole time in one frame (several loops passed at once).
    for (float step : {0.25f, 0.0f}) {
        // A step of 0 stands for the run that passes the whole time in a single update. Both runs
        // must agree in value, completions and state.
        for (const LoopCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (step > 0 ? ", small frames" : ", one frame"));
            eng::TweenSystem system(4);
            Box b;
            int completions = 0;
            TweenHandle h = system
                                .To(
                                    &b, [&] { return b.value; }, [&](float v) { b.value = v; }, 1.0f, 1.0f)
                                .SetEase(EaseType::Linear)
                                .SetLoops(c.loops, c.type)
                                .OnComplete([&] { ++completions; });
            if (step > 0) {
                // The half added before the cast rounds to the nearest count: 2.25 s in steps of
                // 0.25 s are 9 frames.
                for (int i = 0; i < static_cast<int>(c.at / step + 0.5f); ++i) system.Update(step, step);
            } else {
                system.Update(c.at, c.at);
            }
            EXPECT_NEAR(b.value, c.value, 1e-5f);
            // Completion belongs to the whole tween and not to each leg, so three loops still give
            // 1 and an endless tween gives 0.
            EXPECT_EQ(completions, c.finished ? 1 : 0);
            EXPECT_EQ(system.IsActive(h), !c.finished);
        }
    }
}

TEST_F(TweenTest, ScaledTweensStandStillAtTimeScaleZeroAndRealTimeOnesRun) {
    TweenHandle scaled = Value(box, 1.0f, 1.0f);
    Value(other, 1.0f, 1.0f).SetUpdate(true).SetDelay(0.25f);
    // The first argument is the scaled time and the second the real time. The real-time tween
    // spends its first frame on the delay and the other two on half of its way.
    for (int i = 0; i < 3; ++i) tweens.Update(0.0f, 0.25f);
    EXPECT_EQ(box.value, 0.0f);
    EXPECT_FLOAT_EQ(other.value, 0.5f);
    // A stopped clock is not a pause: the tween still counts as playing and moves as soon as
    // scaled time passes again.
    EXPECT_TRUE(tweens.IsPlaying(scaled));
    // At half speed the scaled one takes its own delta.
    tweens.Update(0.125f, 0.25f);
    EXPECT_FLOAT_EQ(box.value, 0.125f);
    EXPECT_FLOAT_EQ(other.value, 0.75f);
}

TEST_F(TweenTest, ReadsItsStartWhenTheDelayEnds) {
    box.value = 0;
    Value(box, 10.0f, 1.0f).SetDelay(0.5f);
    Run(0.25f);
    EXPECT_EQ(box.writes, 0) << "nothing is written during the delay";
    box.value = 4;  // moved by something else before the tween starts
    // The delay ends with this frame, and the start is read now as 4. Halfway from 4 to 10 is 7,
    // where a start read at creation would give 5.
    Run(0.25f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(box.value, 7.0f);
}

TEST_F(TweenTest, DelayLeftoverOfAFrameCountsTowardsTheTween) {
    Value(box, 1.0f, 1.0f).SetDelay(0.25f);
    // 0.25 s of the frame go to the delay, and the remaining 0.5 s move the tween.
    tweens.Update(0.75f, 0.75f);
    EXPECT_FLOAT_EQ(box.value, 0.5f);
}

// From swaps the ends: the tween jumps to the given 0 and runs to the 5 the box had, so a quarter
// of the way is 1.25. Relative adds the given 3 to the start, so the end is 8 and a quarter of the
// way is 5.75.
TEST_F(TweenTest, FromAndRelative) {
    box.value = 5;
    Value(box, 0.0f, 1.0f).From();
    other.value = 5;
    Value(other, 3.0f, 1.0f).SetRelative();
    Run(0.25f);
    EXPECT_FLOAT_EQ(box.value, 1.25f);
    EXPECT_FLOAT_EQ(other.value, 5.75f);
    Run(0.75f);
    EXPECT_EQ(box.value, 5.0f);
    EXPECT_EQ(other.value, 8.0f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    eng::Tween t = Value(box, 1.0f, 1.0f);
    Run(0.25f);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // Longer than what is left of the tween, so it would have finished if the pause did not hold.
    Run(1.0f);
    EXPECT_FLOAT_EQ(box.value, 0.25f);
    t.Play();
    Run(0.25f);
    EXPECT_FLOAT_EQ(box.value, 0.5f);
}

// Pausing by target covers all tweens of the box whatever they write, here a float and a position.
TEST_F(TweenTest, PauseAndPlayTargetLeaveOtherTargetsAlone) {
    Value(box, 1.0f, 1.0f);
    Move(box, {1, 0, 0}, 1.0f);
    Value(other, 1.0f, 1.0f);
    tweens.PauseTarget(&box);
    Run(0.5f);
    EXPECT_EQ(box.value, 0.0f);
    EXPECT_EQ(box.position.x, 0.0f);
    EXPECT_FLOAT_EQ(other.value, 0.5f);
    tweens.PlayTarget(&box);
    // The time spent paused is not made up afterwards: a quarter second gives a quarter of the
    // way.
    Run(0.25f);
    EXPECT_FLOAT_EQ(box.value, 0.25f);
}

TEST_F(TweenTest, RewindGoesBackToTheStartWithTheDelayAndPauses) {
    box.value = 2;
    eng::Tween t = Value(box, 4.0f, 1.0f).SetDelay(0.5f).SetLoops(2, LoopType::Yoyo);
    // 0.5 s of delay, 1 s for the first leg from 2 to 4 and 0.25 s of the way back, which leaves 4
    // - 0.25 * 2 = 3.5.
    Run(1.75f);  // second leg, on its way back
    EXPECT_FLOAT_EQ(box.value, 3.5f);
    t.Rewind();
    EXPECT_EQ(box.value, 2.0f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // A rewound tween waits for Play, so nothing moves here.
    Run(1.0f);
    EXPECT_EQ(box.value, 2.0f);

    box.value = 100;  // the start stays the one read first
    t.Play();
    Run(0.25f);
    EXPECT_EQ(box.value, 100.0f) << "the delay is waited again";
    // 0.25 s finish the delay and 0.5 s bring the tween halfway from 2 to 4. A start read again
    // would have been 100.
    Run(0.75f);
    EXPECT_FLOAT_EQ(box.value, 3.0f);
}

TEST_F(TweenTest, RewindTargetRewindsEveryTweenOfTheTarget) {
    box.value = 1;
    eng::Tween a = Value(box, 2.0f, 1.0f);
    eng::Tween b = Move(box, {4, 0, 0}, 1.0f).SetEase(EaseType::Linear);
    eng::Tween c = Value(other, 2.0f, 1.0f);
    // Still in its delay when the target is rewound, so it has not begun. It must be paused along
    // with the others all the same.
    eng::Tween waiting = tweens
                             .To(
                                 &box, nullptr, [](eng::Color) {}, eng::Color::Black(), 1.0f)
                             .SetDelay(5.0f);
    Run(0.5f);
    tweens.RewindTarget(&box);
    EXPECT_EQ(box.value, 1.0f);
    EXPECT_EQ(box.position.x, 0.0f);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_FALSE(waiting.IsPlaying());
    EXPECT_TRUE(c.IsPlaying());
    // The other box was not rewound and keeps its halfway value.
    EXPECT_FLOAT_EQ(other.value, 1.0f);
}

TEST_F(TweenTest, KillWithoutCompleteStopsWhereItIs) {
    int completions = 0;
    eng::Tween t = Value(box, 1.0f, 1.0f).OnComplete([&] { ++completions; });
    Run(0.25f);
    // Without the flag the value stays where the last frame left it, and the completion callback
    // is not called.
    t.Kill();
    Run(1.0f);
    EXPECT_FLOAT_EQ(box.value, 0.25f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsActive());
}

// The end is where the last leg would have stopped, not simply the target value: a yoyo of two
// legs finishes at its start, 2. A tween still in its delay goes to its end as well.
TEST_F(TweenTest, KillWithCompleteJumpsToWhereTheLastLoopEnds) {
    struct Case {
        const char* name;
        float delay;
        int loops;
        LoopType type;
        float end;
    };
    const Case cases[] = {
        {"running", 0.0f, 1, LoopType::Restart, 10.0f},
        {"still in its delay", 5.0f, 1, LoopType::Restart, 10.0f},
        {"yoyo of two legs", 0.0f, 2, LoopType::Yoyo, 2.0f},
        {"restart loops", 0.0f, 3, LoopType::Restart, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tween refers to this box and to the counter below, both gone at the end of the
        // round. The kill has to end the tween before then.
        Box b;
        b.value = 2;
        int completions = 0;
        eng::Tween t = Value(b, 10.0f, 1.0f).SetDelay(c.delay).SetLoops(c.loops, c.type).OnComplete([&] {
            ++completions;
        });
        // Ends within the first leg or the delay in every case, so the completion counted below
        // comes from the kill.
        Run(0.25f);
        tweens.Kill(t, true);
        EXPECT_EQ(b.value, c.end);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(t.IsActive());
        tweens.Kill(t, true);
        EXPECT_EQ(completions, 1) << "a dead handle completes nothing";
    }
}

TEST_F(TweenTest, KillTargetKillsOnlyThatTarget) {
    int completions = 0;
    Value(box, 1.0f, 1.0f).OnComplete([&] { ++completions; });
    Move(box, {1, 0, 0}, 1.0f);
    Value(other, 1.0f, 1.0f);
    EXPECT_EQ(tweens.CountTarget(&box), 2);
    tweens.KillTarget(&box, true);
    EXPECT_EQ(box.value, 1.0f);
    EXPECT_EQ(box.position.x, 1.0f);
    // Both tweens of the box jump to their ends, but just one of them has a callback.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.CountTarget(&box), 0);
    EXPECT_EQ(tweens.CountTarget(&other), 1);
    EXPECT_EQ(tweens.CountTarget(nullptr), 0);
}

TEST_F(TweenTest, KillingTheTargetFromACallbackStopsItsOtherTweens) {
    // The engine kills an object's tweens when it is destroyed, which can happen inside a callback.
    int laterWrites = 0;
    // Ends at 0.5 s, while the second tween would run until 2 s.
    Value(box, 1.0f, 0.5f).OnComplete([&] { tweens.KillTarget(&box); });
    TweenHandle slow = tweens.To(
        &box, nullptr, [&](eng::Vec3) { ++laterWrites; }, eng::Vec3{1, 1, 1}, 2.0f);
    Run(0.5f);
    // Taken after the frame with the kill, so the test does not depend on which of the two tweens
    // was updated first in it.
    int writesAtKill = laterWrites;
    EXPECT_FALSE(tweens.IsActive(slow));
    Run(1.0f);
    EXPECT_EQ(laterWrites, writesAtKill);
    EXPECT_EQ(tweens.CountTarget(&box), 0);
}

TEST_F(TweenTest, KillingTheTargetFromItsOwnSetterIsSafe) {
    int completions = 0;
    int writes = 0;
    // The setter destroys its own object halfway (and with it this very tween and its setter).
    eng::Tween t = tweens
                       .To(
                           &box, [&] { return box.value; },
                           [&](float v) {
                               // The writes come at 0.25 and 0.5. The kill stands last, so nothing
                               // in the setter runs after its own tween has been killed.
                               ++writes;
                               box.value = v;
                               if (v >= 0.5f) tweens.KillTarget(&box);
                           },
                           1.0f, 1.0f)
                       .SetEase(EaseType::Linear)
                       .OnComplete([&] { ++completions; });
    // Its reaching 1 shows that the update goes on to the remaining tweens after one was killed
    // from inside its setter.
    Value(other, 1.0f, 1.0f);  // later in the same frames
    Run(1.5f);
    EXPECT_EQ(writes, 2);
    EXPECT_FLOAT_EQ(box.value, 0.5f);
    // A kill without the flag must not complete the tween, even though the kill came from its own
    // setter.
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(other.value, 1.0f);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    TweenHandle victim = Value(other, 1.0f, 10.0f);
    int legs = 0;
    // A chain: each completion starts the next leg on the same target, as looping components do.
    struct Chain {
        eng::TweenSystem* system;
        Box* box;
        int* legs;
        void operator()() const {
            // Counts first and then decides: calls one and two start another leg, and call three
            // ends the chain. The counter is reached through a pointer, so all copies of the chain
            // share it.
            if (++*legs < 3)
                system
                    ->To(
                        box, nullptr, [](float) {}, 0.0f, 0.0f)
                    .OnComplete(*this);
        }
    };
    Value(box, 1.0f, 0.25f).OnComplete([&] {
        // Kills a tween of another target while the update is still running.
        tweens.Kill(victim);
        Chain{&tweens, &box, &legs}();
    });
    // One frame ends the first tween and calls the chain once. If new tweens ran in the frame that
    // made them, the count would be 3 already.
    Run(0.25f);
    EXPECT_EQ(legs, 1);
    EXPECT_FALSE(tweens.IsActive(victim));
    // A zero-length tween made in a callback ends in the next frame, not in the same one.
    Run(0.25f);
    EXPECT_EQ(legs, 2);
    Run(0.25f);
    EXPECT_EQ(legs, 3);
    EXPECT_EQ(tweens.CountTarget(&box), 0);
}

TEST(TweenHandles, AFinishedTweensHandleStaysDeadWhenItsSlotIsReused) {
    // A single slot forces the second tween into the place of the first.
    eng::TweenSystem system(1);
    float a = 0, b = 0;
    TweenHandle first = system.To(
        &a, nullptr, [&](float v) { a = v; }, 1.0f, 0.1f);
    system.Update(0.1f, 0.1f);
    ASSERT_FALSE(system.IsActive(first));

    TweenHandle second = system.To(
        &b, nullptr, [&](float v) { b = v; }, 1.0f, 1.0f);
    ASSERT_TRUE(system.IsActive(second));
    EXPECT_EQ(second.index, first.index);
    // The slot number is the same, so the generation is what tells the dead handle from the live
    // one.
    EXPECT_NE(second.generation, first.generation);
    // Calls through the old handle do not reach the new tween.
    system.Kill(first, true);
    system.Pause(first);
    system.Rewind(first);
    EXPECT_TRUE(system.IsPlaying(second));
    // The old handle was killed with completion, which would have put b at 1 if it had reached the
    // new tween.
    EXPECT_EQ(b, 0.0f);
    // A handle that was never given a tween counts as dead too.
    EXPECT_FALSE(system.IsActive(TweenHandle{}));
}

TEST(TweenHandles, AFullSystemRefusesWithAWarningAndReserveGrowsIt) {
    eng::LogCapture log;
    // Echoing is a global setting, so it is switched back on at the end. The warning itself is
    // read from the capture.
    eng::Log::SetEchoToStderr(false);
    eng::TweenSystem system(2);
    float v = 0;
    auto make = [&] {
        return system.To(
            &v, nullptr, [&](float x) { v = x; }, 1.0f, 1.0f);
    };
    make();
    make();
    // There are two slots and both are taken. The caller still gets a tween object, but one with a
    // null handle.
    eng::Tween refused = make();
    EXPECT_TRUE(refused.Handle().IsNull());
    refused.SetEase(EaseType::InBack).SetLoops(2).OnComplete([] {});  // harmless
    EXPECT_TRUE(log.HasWarningContaining("tween slot"));
    EXPECT_EQ(system.CountTarget(&v), 2);

    // Called between updates, where growing is allowed; the next test covers a call from within
    // one.
    EXPECT_TRUE(system.Reserve(3));
    EXPECT_TRUE(make().IsActive());
    eng::Log::SetEchoToStderr(true);
}

TEST(TweenHandles, ReserveIsRefusedDuringUpdate) {
    eng::LogCapture log;
    eng::Log::SetEchoToStderr(false);
    eng::TweenSystem system(1);
    // Starts as true, so a false at the end proves that the setter ran and that the call was
    // refused.
    bool reserved = true;
    // The setter is called from inside Update, which puts Reserve in the middle of it. The tween
    // has no target, which is allowed.
    system.To(
        nullptr, nullptr, [&](float) { reserved = system.Reserve(100); }, 1.0f, 1.0f);
    system.Update(0.1f, 0.1f);
    EXPECT_FALSE(reserved);
    // A refused call must leave the number of slots as it was.
    EXPECT_EQ(system.Capacity(), 1u);
    eng::Log::SetEchoToStderr(true);
}

}  // namespace

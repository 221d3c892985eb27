/*
 * Checks how one world frame turns real seconds into game time, physics steps and an ordered
 * series of phases. The time settings are static calls that act on the current world, so a test
 * sets them before running its frames. Recorder components and registered systems note what ran
 * and with which delta.
 */
#include "CoreTestSupport.h"

namespace {

using coretest::Recorder;
using eng::Time;

class FrameTest : public coretest::WorldTest {};

TEST_F(FrameTest, GameTimeIsRealTimeScaledAndCapped) {
    struct Case {
        // The cap applies after scaling: 3 × 0.05 s is 0.15 s, cut to 0.1, and a 1 s frame at
        // scale 1 is cut to a third of a second. Real time is not capped.
        float scale, cap, real, game;
    } cases[] = {
        {1, 1.0f / 3, 0.02f, 0.02f}, {0.5f, 1.0f / 3, 0.02f, 0.01f}, {0, 1.0f / 3, 0.02f, 0},
        {2, 1.0f / 3, 0.1f, 0.2f},   {1, 1.0f / 3, 1.0f, 1.0f / 3},  {3, 0.1f, 0.05f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " real " << c.real);
        Time::SetTimeScale(c.scale);
        Time::SetMaximumDeltaTime(c.cap);
        // The clocks run on from case to case, so each one is checked by its growth over a single
        // frame.
        double game = Time::GameTime(), real = Time::RealTime();
        long frame = Time::FrameCount();
        world.Frame(c.real);
        EXPECT_FLOAT_EQ(Time::DeltaTime(), c.game);
        EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), c.real);
        EXPECT_NEAR(Time::GameTime() - game, c.game, 1e-6);
        EXPECT_NEAR(Time::RealTime() - real, c.real, 1e-6);
        EXPECT_EQ(Time::FrameCount(), frame + 1);
    }
    // A negative scale is stored as 0, so game time cannot run backwards.
    Time::SetTimeScale(-1);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST_F(FrameTest, PhysicsStepsFollowTheGameClock) {
    // Sixty frames make one real second. At scale 2 that is two game seconds, and 2 / 0.02 gives
    // 100 steps; a step length of 0 gives none.
    struct Case {
        float step, scale;
        int steps;  // over one real second of 1/60 s frames
    } cases[] = {
        {0.02f, 1, 50}, {0.01f, 0.5f, 50}, {0.01f, 1, 100}, {0.02f, 2, 100}, {0, 1, 0}, {0.02f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << " scale " << c.scale);
        // The case's world becomes the current one, so the Time calls below set its clocks and no
        // leftover step time carries over.
        eng::World w;
        Time::SetFixedDeltaTime(c.step);
        Time::SetTimeScale(c.scale);
        Recorder& r = Add(w.CreateObject("A"));
        for (int i = 0; i < 60; ++i) w.Frame(1.0f / 60.0f);
        EXPECT_EQ(r.steps, c.steps);
        if (c.steps > 0) {
            EXPECT_FLOAT_EQ(r.stepDelta, c.step);
        }
        EXPECT_FLOAT_EQ(Time::DeltaTime(), std::min(c.scale / 60.0f, Time::MaximumDeltaTime()));
    }
    // With the case's world gone, the clocks are the fixture world's again.
    ASSERT_TRUE(eng::World::HasCurrent());
    EXPECT_EQ(&eng::World::Current(), &world);
}

TEST_F(FrameTest, PhaseOrderWithinAFrame) {
    Time::SetFixedDeltaTime(0.02f);
    Recorder& r = Add(world.CreateObject("A"));
    std::vector<std::string> order;
    world.AddSystem(eng::SystemPhase::Physics, this, [&](float dt) {
        order.push_back("physics");
        EXPECT_FLOAT_EQ(dt, 0.02f);
    });
    world.AddSystem(eng::SystemPhase::Tweens, this, [&](float) { order.push_back("tweens"); });
    world.AddSystem(eng::SystemPhase::LateSystems, this, [&](float) { order.push_back("late"); });
    world.AddSystem(eng::SystemPhase::Render, this, [&](float) { order.push_back("render"); });
    r.onStep = [&](Recorder&) { order.push_back("step"); };
    r.onUpdate = [&](Recorder& self) {
        order.push_back("update");
        // The delayed pass follows the updates, so a call scheduled here with no delay still runs
        // in this frame.
        self.WaitToExecute([&] { order.push_back("delayed"); }, 0);
    };
    world.Frame(0.02f);
    EXPECT_EQ(order,
              (std::vector<std::string>{"step", "physics", "update", "delayed", "tweens", "late", "render"}));
    // One call with the key removes the four systems registered under it, while the component's
    // own hooks keep running.
    world.RemoveSystems(this);
    order.clear();
    world.Frame(0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"step", "update", "delayed"}));
}

}  // namespace

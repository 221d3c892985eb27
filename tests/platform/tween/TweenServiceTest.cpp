// The world's tweens bound to objects: helpers keyed by the object, both clocks, and objects that die
// while tweened.

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/tween/EaseContent.h"
#include "platform/tween/TweenService.h"
#include "platform/tween/Tweens.h"

namespace {

using eng::Vec3;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A world with a box under a parent. Time passes through world.Frame, so the tests cover the whole
// way from a frame to the tweens and never update the tween system themselves.
class TweenServiceTest : public ::testing::Test {
protected:
    // Must be declared before the two objects, because members are initialised in order of
    // declaration and both objects are created from the world.
    eng::World world;
    eng::Object& parent = world.CreateObject("parent");
    eng::Object& box = world.CreateObject("box", &parent);

    eng::TweenSystem& System() { return eng::TweenService::Of(world).System(); }
    void Run(float seconds, float step = 0.25f) {
        // Rounded and not cut off, since a quotient such as 0.45 / 0.05 need not come out whole in
        // floats and a cut would lose a frame.
        int frames = static_cast<int>(std::lround(seconds / step));
        for (int i = 0; i < frames; ++i) world.Frame(step);
    }
};

TEST_F(TweenServiceTest, MovesInWorldOrLocalSpaceThroughTheFrame) {
    // The offset of the parent tells the two spaces apart: world x 14 is local x 4.
    parent.SetPosition({10, 0, 0});
    eng::tweens::Move(box, {14, 0, 0}, 1.0f).SetEase(eng::EaseType::Linear);
    Run(0.5f);
    ExpectNear(box.Position(), {12, 0, 0});
    Run(0.5f);
    ExpectNear(box.Position(), {14, 0, 0});
    ExpectNear(box.LocalPosition(), {4, 0, 0});

    // Started after the first move has ended, so it runs from local (4, 0, 0) alone on the
    // position. Local (0, 2, 0) is (10, 2, 0) in the world.
    eng::tweens::LocalMove(box, {0, 2, 0}, 0.5f);
    Run(0.5f);
    ExpectNear(box.Position(), {10, 2, 0});
    EXPECT_EQ(System().ActiveCount(), 0u);
}

TEST_F(TweenServiceTest, LocalEulerRotationMakesFullTurnsAndRotateTakesTheShortWay) {
    // Two full turns in 1 s are 90 degrees in each frame of 0.125 s. As a plain rotation, 720
    // degrees would be no turn at all.
    eng::tweens::LocalRotateEuler(box, {0, 720, 0}, 1.0f).SetEase(eng::EaseType::Linear);
    Run(0.125f, 0.125f);  // 90 degrees in: forward turns toward right
    ExpectNear(box.Forward(), Vec3::Right());
    Run(0.25f, 0.125f);  // 270
    ExpectNear(box.Forward(), Vec3::Left());

    eng::Object& other = world.CreateObject("other");
    other.SetRotation(eng::Quat::Euler(0, 10, 0));
    // From 10 to 350 the short way passes 0, never 180.
    eng::tweens::Rotate(other, eng::Quat::Euler(0, 350, 0), 1.0f).SetEase(eng::EaseType::Linear);
    // The short way covers 20 degrees, so half of it is at 0, which is straight forward.
    Run(0.5f);
    ExpectNear(other.Forward(), Vec3::Forward());
}

TEST_F(TweenServiceTest, RealTimeTweensRunAtTimeScaleZeroAndScaledOnesWait) {
    // The time scale is global and outlives the test, so it has to be set back to 1 below. The
    // checks in between are all EXPECTs, which do not leave the test early.
    eng::Time::SetTimeScale(0.0f);
    eng::tweens::Move(box, {1, 0, 0}, 1.0f).SetUpdate(true);
    float value = 0;
    eng::Object& holder = world.CreateObject("holder");
    eng::tweens::Float(
        holder, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
    bool fired = false;
    eng::tweens::Delay(holder, 0.5f, [&] { fired = true; }).SetUpdate(true);

    Run(0.25f);
    EXPECT_FALSE(fired);
    Run(0.25f);
    EXPECT_TRUE(fired);
    Run(0.5f);
    ExpectNear(box.Position(), {1, 0, 0});
    EXPECT_EQ(value, 0.0f);
    // The delay was also counted for the holder until it fired. What remains is the float, which
    // is still waiting for scaled time.
    EXPECT_EQ(eng::tweens::Of(holder).Count(), 1);

    eng::Time::SetTimeScale(1.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(TweenServiceTest, DestroyingTheTargetMidTweenKillsItsTweensWithoutCompleting) {
    int writes = 0;
    bool completed = false;
    eng::tweens::Move(box, {5, 0, 0}, 1.0f).OnComplete([&] { completed = true; });
    // Its setter counts frames in which the tweens of the box still run.
    eng::tweens::Float(
        box, nullptr, [&](float) { ++writes; }, 1.0f, 1.0f);
    eng::tweens::Delay(box, 0.9f, [&] { completed = true; });
    eng::Object& bystander = world.CreateObject("bystander");
    eng::tweens::Scale(bystander, 2.0f, 1.0f);

    Run(0.5f);
    int writesBefore = writes;
    world.Destroy(parent);  // the box goes with its parent at the end of this frame
    world.Frame(0.25f);
    EXPECT_EQ(writes, writesBefore + 1);  // still alive during the frame that destroyed it
    // The box no longer exists here. From this point on its address may serve as a key, but the
    // object must not be read.
    EXPECT_EQ(System().CountTarget(&box), 0);
    EXPECT_EQ(System().ActiveCount(), 1u);

    // Runs past the ends of the move and of the 0.9 s delay, so either would have set the flag had
    // it survived. The bystander finishes in the same time.
    Run(1.0f);
    EXPECT_EQ(writes, writesBefore + 1);
    EXPECT_FALSE(completed);
    ExpectNear(bystander.LocalScale(), {2, 2, 2});
}

TEST_F(TweenServiceTest, TweensOfOneObjectArePausedRewoundAndKilledTogether) {
    box.SetLocalPosition({1, 0, 0});
    eng::tweens::LocalMove(box, {3, 0, 0}, 1.0f).SetEase(eng::EaseType::Linear);
    eng::tweens::Scale(box, 3.0f, 1.0f).SetEase(eng::EaseType::Linear);
    eng::Object& other = world.CreateObject("other");
    eng::tweens::Scale(other, 3.0f, 1.0f);
    Run(0.5f);

    // Stands for whatever tweens the box has at the time of each call, not a fixed list: the same
    // object counts 2 here and 0 after the kill.
    auto all = eng::tweens::Of(box);
    EXPECT_EQ(all.Count(), 2);
    all.Pause();
    // The box stands still at its halfway values while the tween of the other object uses up its
    // remaining half second.
    Run(0.5f);
    ExpectNear(box.LocalPosition(), {2, 0, 0});
    all.Rewind();
    ExpectNear(box.LocalPosition(), {1, 0, 0});
    ExpectNear(box.LocalScale(), {1, 1, 1});
    // Rewinding also pauses, so the tweens need Play to start again. A quarter of the way from 1
    // to 3 is 1.5.
    all.Play();
    Run(0.25f);
    ExpectNear(box.LocalPosition(), {1.5f, 0, 0});
    // Killing with true jumps to the end values first.
    all.Kill(true);
    ExpectNear(box.LocalPosition(), {3, 0, 0});
    EXPECT_EQ(all.Count(), 0);
    EXPECT_EQ(eng::tweens::Of(other).Count(), 0);  // finished on its own, untouched by the kill
}

TEST_F(TweenServiceTest, PunchesReturnToWhereTheyStarted) {
    box.SetLocalPosition({1, 2, 3});
    box.SetLocalScale({2, 2, 2});
    eng::tweens::PunchPosition(box, {0, 1, 0}, 0.5f, 4);
    eng::tweens::PunchScale(box, {0.5f, 0.5f, 0.5f}, 0.5f);
    eng::tweens::PunchRotation(box, {0, 0, 30}, 0.5f);
    // One short frame shows that the punch moves the box at all. Without it, the checks below
    // would pass with nothing done.
    world.Frame(0.05f);
    EXPECT_GT(box.LocalPosition().y, 2.1f);
    Run(0.45f, 0.05f);
    ExpectNear(box.LocalPosition(), {1, 2, 3});
    ExpectNear(box.LocalScale(), {2, 2, 2});
    ExpectNear(box.Forward(), Vec3::Forward());
    // The punch turns about the z axis, which leaves the forward direction as it is, so the up
    // direction is needed to notice a leftover turn.
    ExpectNear(box.Up(), Vec3::Up());
}

TEST(EaseContent, NamesMatchTheEasingsInOrder) {
    // Content reads its own table of names. It has to list the easings in the order of the enum,
    // since both are indexed by the same number.
    constexpr int count = static_cast<int>(std::size(eng::EnumNames<eng::EaseType>::names));
    EXPECT_EQ(count, static_cast<int>(eng::EaseType::InOutBounce) + 1);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(eng::EaseTypeName(static_cast<eng::EaseType>(i)), eng::EnumNames<eng::EaseType>::names[i]);
}

}  // namespace

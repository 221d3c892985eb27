// What each kind of tween writes: colours, rotations (shortest way and full turns) and punches.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/tween/TweenSystem.h"
#include "tests/platform/tween/TweenFixture.h"

namespace {

using eng::EaseType;
using eng::Quat;
using eng::Vec3;
using tween_test::TweenFixture;

using TweenKindsTest = TweenFixture;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(TweenKindsTest, ColorFadesEveryChannel) {
    tweens
        .To(
            &box, [&] { return box.color; }, [&](eng::Color c) { box.color = c; }, eng::Color(1, 0, 0, 0),
            1.0f)
        .SetEase(EaseType::Linear);
    Run(0.5f);
    // Green and alpha go from 1 to 0, so half the time leaves half of each.
    EXPECT_FLOAT_EQ(box.color.g, 0.5f);
    EXPECT_FLOAT_EQ(box.color.a, 0.5f);
    // Red has the same start and end, and must come through the interpolation without any
    // rounding.
    EXPECT_EQ(box.color.r, 1.0f);
    Run(0.5f);
    EXPECT_EQ(box.color, eng::Color(1, 0, 0, 0));
}

TEST_F(TweenKindsTest, QuaternionRotationTakesTheShortestWay) {
    // 270 degrees to the right is 90 to the left.
    tweens
        .Rotate(
            &box, [&] { return box.rotation; }, [&](Quat q) { box.rotation = q; }, Quat::Euler(0, 270, 0),
            1.0f)
        .SetEase(EaseType::Linear);
    // Half of the 90 degrees to the left is -45. Turning the long way would be at 135 by now.
    Run(0.5f);
    ExpectNear(box.rotation.Forward(), Quat::Euler(0, -45, 0).Forward());
    Run(0.5f);
    // Compared by the angle between them, because a quaternion and its negation are the same
    // rotation and their components would differ.
    EXPECT_LT(eng::Angle(box.rotation, Quat::Euler(0, 270, 0)), 0.01f);
}

TEST_F(TweenKindsTest, EulerRotationMakesAFullTurn) {
    Vec3 euler;
    tweens
        .RotateEuler(
            &box, [&] { return euler; },
            [&](Vec3 v) {
                // The angles are tweened as plain numbers and turned into a rotation on each
                // write. As quaternions, 0 and 360 degrees are the same rotation, and the shortest
                // way between them is not to move.
                euler = v;
                box.rotation = Quat::Euler(v);
            },
            {0, 360, 0}, 1.0f)
        .SetEase(EaseType::Linear);
    // Sampled at every quarter turn, since the start and the end look alike and could not show
    // that a turn took place.
    Run(0.25f);
    ExpectNear(box.rotation.Forward(), Vec3::Right());
    Run(0.25f);
    EXPECT_FLOAT_EQ(euler.y, 180.0f);
    ExpectNear(box.rotation.Forward(), Vec3::Back());
    Run(0.25f);
    ExpectNear(box.rotation.Forward(), Vec3::Left());
    Run(0.25f);
    EXPECT_EQ(euler, Vec3(0, 360, 0));
    ExpectNear(box.rotation.Forward(), Vec3::Forward());
}

TEST_F(TweenKindsTest, RotationOvershootsWithBackEasing) {
    tweens
        .Rotate(
            &box, [&] { return box.rotation; }, [&](Quat q) { box.rotation = q; }, Quat::Euler(0, 90, 0),
            1.0f)
        .SetEase(EaseType::OutBack);
    // OutBack gives 1.087697 at half time, and 1.087697 * 90 is about 97.9 degrees. The rotation
    // must carry on past its end instead of stopping at a share of 1.
    Run(0.5f);
    // 1.0877 of the way: past 90 degrees.
    EXPECT_NEAR(eng::Angle(Quat::Identity(), box.rotation), 97.9f, 0.1f);
}

TEST_F(TweenKindsTest, PunchSwingsAndComesBackToItsStart) {
    struct Case {
        int vibrato;
        float elasticity;
        float lowest;   // of the offset along the punch, as a share of it
        int crossings;  // times the offset passes back through the start
    };
    // Swing k of vibrato + 1 is (1 - k / (vibrato + 1)) high; back-swings are scaled by the elasticity.
    const Case cases[] = {
        {0, 0.0f, 0.0f, 0},
        {0, 1.0f, 0.0f, 0},
        {1, 0.5f, -0.25f, 1},
        {10, 0.0f, 0.0f, 0},
        {10, 1.0f, -10.0f / 11.0f, 10},
    };
    // A start away from zero shows that the punch is added to the value and not written in its
    // place. For vibrato 1 and elasticity 0.5 there are two swings: the second is 1 - 1/2 high and
    // is scaled by 0.5 as a back-swing, hence -0.25 and one crossing.
    const Vec3 start{1, 1, 1};
    const Vec3 punch{0, 2, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE("vibrato " + std::to_string(c.vibrato) + ", elasticity " + std::to_string(c.elasticity));
        box.position = start;
        float highest = 0, lowest = 0, previous = 0;
        int crossings = 0;
        tweens.Punch(
            &box, [&] { return box.position; },
            [&](Vec3 v) {
                // Dividing by the punch makes the first peak 1, whatever the size of the punch.
                float offset = (v.y - start.y) / punch.y;
                highest = std::max(highest, offset);
                lowest = std::min(lowest, offset);
                if (offset * previous < 0) ++crossings;
                // Zero offsets are not remembered, so a frame that lands exactly on the start does
                // not hide the change of sign around it.
                if (offset != 0) previous = offset;
                EXPECT_EQ(v.x, start.x);
            },
            punch, 1.0f, c.vibrato, c.elasticity);
        // 1/1024 is exact in binary, so the frames add up to exactly 1 s, and they are fine enough
        // to catch each peak within the tolerance.
        Run(1.0f, 1.0f / 1024.0f);
        EXPECT_NEAR(highest, 1.0f, 1e-3f);
        EXPECT_NEAR(lowest, c.lowest, 1e-3f);
        EXPECT_EQ(crossings, c.crossings);
        EXPECT_EQ(box.position, start);
        // The tween must be gone before the next case, as its setter refers to variables of this
        // round.
        EXPECT_EQ(tweens.CountTarget(&box), 0);
    }
}

TEST_F(TweenKindsTest, PunchUsesTheValueAtItsStart) {
    box.position = {0, 0, 0};
    tweens
        .Punch(
            &box, [&] { return box.position; }, [&](Vec3 v) { box.position = v; }, {0, 0, 1}, 1.0f, 0, 0)
        .SetDelay(0.5f);
    // Moved during the delay, so a start read when the tween was made would bring the box back to
    // 0 and not to 5.
    box.position = {5, 0, 0};
    // 0.5 s of delay and half of the punch. Vibrato 0 is a single swing, which stands at its full
    // height then.
    Run(1.0f);
    ExpectNear(box.position, {5, 0, 1});
    Run(0.5f);
    EXPECT_EQ(box.position, Vec3(5, 0, 0));
}

}  // namespace

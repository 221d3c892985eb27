/*
 * Pins down the conventions of the engine's rotations and matrices: x is right, y is up, z is
 * forward, angles are in degrees, and a positive turn follows the left hand. Tables of cases go
 * through a function and the result is compared within a tolerance, rotations by the angle between
 * them, since a quaternion and its negation are the same turn. The last test ties the free matrix
 * functions to what an object in a world reports about itself.
 */
#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace {

using eng::Quat;
using eng::Vec3;

// The tolerance holds for each component separately, not for the distance between the points.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The same rotation, whatever the sign of the quaternion.
void ExpectSameRotation(Quat a, Quat b, float degrees = 0.05f) {
    EXPECT_LT(eng::Angle(a, b), degrees);
}

TEST(Rotation, PositiveTurnsFollowTheLeftHandRule) {
    // A quarter turn about the axis must carry from onto to. About up, (0,0,1) has to land on
    // (1,0,0); with the opposite handedness it would land on (-1,0,0).
    struct Case {
        Vec3 axis, from, to;
    } cases[] = {
        {Vec3::Up(), Vec3::Forward(), Vec3::Right()},
        {Vec3::Right(), Vec3::Up(), Vec3::Forward()},
        {Vec3::Right(), Vec3::Forward(), Vec3::Down()},
        {Vec3::Forward(), Vec3::Right(), Vec3::Up()},
    };
    for (const Case& c : cases) ExpectNear(Quat::AngleAxis(90, c.axis) * c.from, c.to);
}

TEST(Rotation, EulerTurnsAboutZThenXThenY) {
    // Roll 90 takes right to up, then pitch 90 takes up to forward, then yaw 90 takes forward to right.
    ExpectNear(Quat::Euler(90, 90, 90) * Vec3::Right(), Vec3::Right());
    // The rightmost factor acts first, so this rolls by 10, pitches by 20, then yaws by 30. Euler
    // takes the same angles as x, y, z, hence (20, 30, 10).
    Quat composed = Quat::AngleAxis(30, Vec3::Up()) * Quat::AngleAxis(20, Vec3::Right()) *
                    Quat::AngleAxis(10, Vec3::Forward());
    ExpectSameRotation(Quat::Euler(20, 30, 10), composed);
    ExpectSameRotation(Quat::Euler(Vec3{20, 30, 10}), composed);
}

TEST(Rotation, EulerAnglesInvertEuler) {
    // Angles come back as positive numbers below 360, so -30 returns as 330 and -20 as 340.
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 0, 0}, {30, 0, 0}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{0, 90, 0}, {0, 90, 0}},
        {{0, -45, 0}, {0, 315, 0}},
        {{0, 0, 170}, {0, 0, 170}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-60, 200, 300}, {300, 200, 300}},
        {{85, 10, -20}, {85, 10, 340}},
        // Past the pole, the same rotation has a pitch inside -90..90.
        {{100, 0, 0}, {80, 180, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vec3 e = Quat::Euler(c.in).EulerAngles();
        // Angles are compared as plain numbers, so a result of 359.99 would not pass for 0.
        ExpectNear(e, c.out, 0.05f);
        ExpectSameRotation(Quat::Euler(e), Quat::Euler(c.in));
    }
    // Straight up or down the roll folds into the yaw, and the rotation survives.
    for (Vec3 in : {Vec3{90, 30, 20}, Vec3{-90, 30, 20}})
        ExpectSameRotation(Quat::Euler(Quat::Euler(in).EulerAngles()), Quat::Euler(in));
}

TEST(Rotation, LookRotationKeepsUpAsCloseAsItCan) {
    // The expected up is the wanted up with its part along forward removed. For forward (0,1,1),
    // half of it is taken from (0,1,0), leaving (0,0.5,-0.5), which normalizes to the third row's
    // value.
    struct Case {
        Vec3 forward, up, expectUp;
    } cases[] = {
        {{1, 0, 0}, Vec3::Up(), Vec3::Up()},
        {{0, 0, -1}, Vec3::Up(), Vec3::Up()},
        {{0, 1, 1}, Vec3::Up(), Vec3{0, 1, -1}.Normalized()},
        {{0, 0, 1}, Vec3::Right(), Vec3::Right()},
    };
    for (const Case& c : cases) {
        Quat q = Quat::LookRotation(c.forward, c.up);
        ExpectNear(q.Forward(), c.forward.Normalized());
        ExpectNear(q.Up(), c.expectUp);
        // In this frame right is up cross forward: (0,1,0) x (0,0,1) = (1,0,0). The operands
        // swapped would give left.
        ExpectNear(q.Right(), Cross(q.Up(), q.Forward()));
    }
    // Along the up axis any up will do, but the result must still look that way.
    Quat straightUp = Quat::LookRotation(Vec3::Up());
    ExpectNear(straightUp.Forward(), Vec3::Up());
    EXPECT_NEAR(Dot(straightUp.Up(), Vec3::Up()), 0.0f, 1e-5f);
    // A zero vector has no direction to look along, and normalizing it would divide by zero, so
    // the answer is exactly the identity.
    EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
}

TEST(Rotation, SignedAngleTakesItsSignFromTheAxis) {
    // Flipping the axis flips the sign: forward to right is 90 about up and -90 about down.
    // Opposite vectors have a zero cross product that favours neither side, and the answer there
    // is +180.
    struct Case {
        Vec3 from, to, axis;
        float degrees;
    } cases[] = {
        {Vec3::Forward(), Vec3::Right(), Vec3::Up(), 90},
        {Vec3::Forward(), Vec3::Left(), Vec3::Up(), -90},
        {Vec3::Forward(), Vec3::Right(), Vec3::Down(), -90},
        {Vec3::Forward(), Vec3{1, 0, 1}, Vec3::Up(), 45},
        {Vec3::Forward(), Vec3::Forward(), Vec3::Up(), 0},
        {Vec3::Forward(), Vec3::Back(), Vec3::Up(), 180},
        // An axis off the plane still picks the side.
        {Vec3::Forward(), Vec3::Right(), Vec3{0.3f, 1, 0.2f}, 90},
    };
    for (const Case& c : cases) EXPECT_NEAR(eng::SignedAngle(c.from, c.to, c.axis), c.degrees, 1e-3f);
    // The unsigned angle of a real turn matches the turn itself.
    EXPECT_NEAR(
        eng::SignedAngle(Vec3::Forward(), Quat::AngleAxis(-70, Vec3::Up()) * Vec3::Forward(), Vec3::Up()),
        -70, 1e-3f);
}

TEST(Rotation, SlerpClampsItsParameter) {
    Quat a = Quat::Identity(), b = Quat::AngleAxis(90, Vec3::Up());
    // Unclamped, -1 would give a turn of -90 and 2 a turn of 180.
    ExpectSameRotation(eng::Slerp(a, b, -1), a);
    ExpectSameRotation(eng::Slerp(a, b, 2), b);
    ExpectSameRotation(eng::Slerp(a, b, 0.5f), Quat::AngleAxis(45, Vec3::Up()));
    // The shorter arc, even when the target is stored with the other sign.
    Quat negated{-b.x, -b.y, -b.z, -b.w};
    // The dot product of the two is negative, so blending them as stored would take the 270 degree
    // way round and reach -135 at the middle.
    ExpectSameRotation(eng::Slerp(a, negated, 0.5f), Quat::AngleAxis(45, Vec3::Up()));
}

TEST(Rotation, FromToRotationTurnsOneDirectionOntoTheOther) {
    // Lengths must not matter, as in the row with Up times 3. The second line holds opposite
    // directions, where the cross product gives no axis and many half turns would do, so the
    // checks look at where from lands and not at the quaternion itself.
    struct Case {
        Vec3 from, to;
    } cases[] = {
        {Vec3::Forward(), Vec3::Right()}, {{1, 2, 3}, {-2, 0.5f, 1}}, {Vec3::Up(), Vec3::Up() * 3},
        {Vec3::Right(), Vec3::Left()},    {Vec3::Up(), Vec3::Down()}, {{1, 1, 0}, {-1, -1, 0}},
    };
    for (const Case& c : cases) {
        Quat q = Quat::FromToRotation(c.from, c.to);
        EXPECT_NEAR(Dot(q, q), 1.0f, 1e-4f);
        ExpectNear(q * c.from.Normalized(), c.to.Normalized());
    }
    // Shortest: a quarter turn stays a quarter turn.
    EXPECT_NEAR(eng::Angle(Quat::Identity(), Quat::FromToRotation(Vec3::Forward(), Vec3::Up())), 90, 1e-3f);
}

TEST(Rotation, RotateTowardsStopsAtTheLimit) {
    Quat target = Quat::AngleAxis(90, Vec3::Up());
    // The limit is in degrees: 30 covers a third of the 90 degree turn, while 120 exceeds it and
    // must not overshoot.
    EXPECT_NEAR(eng::Angle(Quat::Identity(), eng::RotateTowards(Quat::Identity(), target, 30)), 30, 1e-2f);
    ExpectSameRotation(eng::RotateTowards(Quat::Identity(), target, 120), target);
}

TEST(Matrices, TrsMatchesTheObjectsWorldTransform) {
    eng::World world;
    eng::Object& parent = world.CreateObject("parent");
    eng::Object& child = world.CreateObject("child", &parent);
    parent.SetLocalPosition({1, 2, 3});
    parent.SetLocalRotation(Quat::Euler(10, 40, -20));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 1, -1});
    child.SetLocalRotation(Quat::Euler(0, 90, 0));
    child.SetLocalScale({1, 3, 1});

    // The parent's matrix stands on the left, so a point goes through the child's scale, turn and
    // move first, then the parent's.
    glm::mat4 expected = eng::TRS({1, 2, 3}, Quat::Euler(10, 40, -20), {2, 2, 2}) *
                         eng::TRS({0, 1, -1}, Quat::Euler(0, 90, 0), {1, 3, 1});
    // glm indexes the column first, then the row.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(child.LocalToWorld()[c][r], expected[c][r], 1e-4f);

    // The matrix turns points the way the quaternion does.
    Vec3 p{0.5f, -1, 2};
    ExpectNear(eng::TransformPoint(eng::TRS({}, Quat::Euler(10, 40, -20), Vec3::One()), p),
               Quat::Euler(10, 40, -20) * p);
    ExpectNear(child.TransformPoint(p), eng::TransformPoint(expected, p));
    ExpectNear(child.InverseTransformPoint(child.TransformPoint(p)), p);
    // The matrix also scales the direction, by 2 here, so it is normalized before the comparison.
    // The parent's equal scale on three axes keeps it from skewing the child's forward.
    ExpectNear(eng::TransformDirection(expected, Vec3::Forward()).Normalized(), child.Forward());
}

}  // namespace

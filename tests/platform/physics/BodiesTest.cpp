#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, GravityMovesDynamicBodiesUnlessSwitchedOff) {
    eng::Object& falling = Make("falling", {0, 10, 0}, 0, false);
    Sphere(falling, 0.5f);
    eng::RigidBody& a = Body(falling);
    eng::Object& floating = Make("floating", {5, 10, 0}, 0, false);
    Sphere(floating, 0.5f);
    eng::RigidBody& b = Body(floating, false, false);
    Step(50);
    // Semi-implicit Euler over 50 steps of 0.02 s: g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(falling.Position().y, 10.0f - 9.81f * 0.0004f * 50 * 51 / 2, 1e-3f);
    EXPECT_NEAR(a.Velocity().y, -9.81f, 1e-3f);
    EXPECT_EQ(floating.Position().y, 10.0f);
    b.SetUseGravity(true);
    a.SetUseGravity(false);
    a.SetVelocity({});
    float y = falling.Position().y;
    Step(5);
    EXPECT_LT(floating.Position().y, 10.0f);
    EXPECT_EQ(falling.Position().y, y);
}

// Game code moving an object teleports its body; the simulation's moves come back to the object,
// children included.
TEST_F(PhysicsTest, TransformAndBodyStayInSyncBothWays) {
    eng::Object& cart = Make("cart", {0, 0, 0}, 0, false);
    eng::RigidBody& body = Body(cart, false, false);
    eng::Object& wheel = world.CreateObject("wheel", &cart);
    wheel.SetLocalPosition({0, -1, 0});
    Sphere(wheel, 0.5f);
    body.SetVelocity({1, 0, 0});
    Step(50);
    EXPECT_NEAR(cart.Position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(wheel.Position().x, 1.0f, 1e-4f);

    cart.SetPosition({20, 0, 0});
    Step();
    EXPECT_NEAR(cart.Position().x, 20.02f, 1e-4f);  // from the new place, keeping its velocity
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast({20.02f, -5, 0}, {0, 1, 0}, 10, eng::Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, -1.5f, 1e-3f);

    // Moving the child inside the body moves its shape in the compound.
    wheel.SetLocalPosition({0, -3, 0});
    Step();
    ASSERT_TRUE(eng::Physics::Raycast({20.04f, -10, 0}, {0, 1, 0}, 10, eng::Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, -3.5f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicTimedMoveArrivesOnTimeAndPushesDynamicBodies) {
    eng::Object& door = Make("door", {0, 0, 0}, 0, false);
    Box(door, {1, 2, 1});
    eng::RigidBody& body = Body(door, true);
    eng::Object& crate = Make("crate", {1.5f, 0, 0}, 0, false);
    Box(crate, {1, 1, 1});
    Body(crate, false, false);
    body.MovePosition({4, 0, 0}, 1.0f);
    body.MoveRotation(eng::Quat::Euler(0, 90, 0), 1.0f);
    Step(25);
    EXPECT_TRUE(body.IsMoving());
    EXPECT_NEAR(door.Position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(eng::Angle(door.Rotation(), eng::Quat::Euler(0, 45, 0)), 0.0f, 0.1f);
    Step(25);
    EXPECT_FALSE(body.IsMoving());
    EXPECT_NEAR(door.Position().x, 4.0f, 1e-4f);
    EXPECT_GT(crate.Position().x, 4.4f);  // pushed along ahead of the door
    Step(5);
    EXPECT_NEAR(door.Position().x, 4.0f, 1e-4f);

    // A teleport cancels a running move.
    body.MovePosition({-4, 0, 0}, 1.0f);
    Step(10);
    body.SetPosition({0, 10, 0});
    Step(10);
    EXPECT_FALSE(body.IsMoving());
    EXPECT_EQ(door.Position(), (Vec3{0, 10, 0}));
}

TEST_F(PhysicsTest, SleepingBodiesStayUntilWokenOrPushed) {
    eng::Object& ball = Make("ball", {0, 5, 0}, 0, false);
    Sphere(ball, 0.5f);
    eng::RigidBody& body = Body(ball);
    Step();
    body.Sleep();
    EXPECT_TRUE(body.IsSleeping());
    Step(10);
    EXPECT_NEAR(ball.Position().y, 5.0f, 0.01f);
    body.WakeUp();
    EXPECT_FALSE(body.IsSleeping());
    Step(10);
    EXPECT_LT(ball.Position().y, 4.9f);
    body.Sleep();
    body.AddImpulse({0, 10, 0});
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_NEAR(body.Velocity().y, 10.0f, 1e-4f);
}

// Scale reaches the Bullet shape: a sphere of radius 0.5 at scale 2 touches a box 0.9 away.
TEST_F(PhysicsTest, ObjectScaleAppliesToCollisionShapes) {
    eng::Object& zone = Make("zone", {0, 0, 0});
    Box(zone, {1, 1, 1}, true);
    eng::Object& ball = Make("ball", {1.4f, 0, 0});
    Sphere(ball, 0.5f);
    Body(ball, true);
    Step();
    EXPECT_TRUE(TakeLog().empty());
    ball.SetLocalScale({2, 2, 2});
    Step();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"zone trigger-enter ball", "ball trigger-enter zone"}));
}

}  // namespace
}  // namespace physics_test

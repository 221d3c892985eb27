#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using Log = std::vector<std::string>;

// A kinematic ball moved through a static trigger box by MovePosition: enter, stays, exit, heard by
// both sides, the lower collider id first.
TEST_F(PhysicsTest, KinematicBallThroughTriggerEntersStaysAndExits) {
    eng::Object& zone = Make("zone", {0, 0, 0});
    Box(zone, {1, 1, 1}, true);
    eng::Object& ball = Make("ball", {-2, 0, 0});
    Sphere(ball, 0.25f);
    eng::RigidBody& body = Body(ball, true);
    Step();
    EXPECT_TRUE(TakeLog().empty());

    body.MovePosition({0, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"zone trigger-enter ball", "ball trigger-enter zone"}));
    Step();
    EXPECT_EQ(TakeLog(), (Log{"zone trigger-stay ball", "ball trigger-stay zone"}));
    body.MovePosition({2, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"zone trigger-exit ball", "ball trigger-exit zone"}));
    Step();
    EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace physics_test

// A deactivated object's bodies and colliders stay in Bullet, switched off (a pooled copy handed out
// again is switched back on): while off nothing reports, pushes or is hit, and what comes back
// behaves as a body built anew.

#include "PhysicsFixture.h"
#include "platform/physics/PhysicsWorld.h"

namespace physics_test {
namespace {

using Log = std::vector<std::string>;

class StandbyTest : public PhysicsTest {
protected:
    int BulletObjects() { return eng::PhysicsWorld::Of(world).Dynamics().getNumCollisionObjects(); }
    // Bullet's own list, in its order: leaving and re-entering moves an object to its end.
    std::vector<const btCollisionObject*> BulletObjectList() {
        const auto& list = eng::PhysicsWorld::Of(world).Dynamics().getCollisionObjectArray();
        std::vector<const btCollisionObject*> out;
        for (int i = 0; i < list.size(); ++i) out.push_back(list[i]);
        return out;
    }
};

// The pooled bullet's shape: a dynamic body without gravity carrying a trigger sphere.
TEST_F(StandbyTest, ASwitchedOffTriggerBodyStaysInBulletAndReportsNothingUntilItIsBack) {
    eng::Object& zone = Make("zone", {0, 0, 0});
    Box(zone, {1, 1, 1}, true);
    eng::Object& wall = Make("wall", {0, 0, 5});
    Box(wall, {4, 4, 0.5f});
    eng::Object& bullet = Make("bullet", {0, 0, 0});
    Sphere(bullet, 0.25f, true);
    eng::RigidBody& body = Body(bullet, false, false);
    eng::Object& after = Make("after", {0, 20, 0});
    Box(after, {1, 1, 1});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"zone trigger-enter bullet", "bullet trigger-enter zone"}));
    const auto objects = BulletObjectList();

    bullet.SetActive(false);
    EXPECT_EQ(TakeLog(), (Log{"zone trigger-exit bullet"}));
    // Off, it is moved about and given a velocity into the wall: no report of any kind.
    body.SetVelocity({0, 0, 50});
    for (Vec3 at : {Vec3{0, 0, 0}, Vec3{0, 0, 5}, Vec3{0.2f, 0, 0}}) {
        bullet.SetPosition(at);
        Step(3);
        EXPECT_TRUE(TakeLog().empty()) << at.z;
    }
    EXPECT_EQ(BulletObjectList(), objects) << "it stays in Bullet";

    // Back where it now stands, with the velocity it was given while off.
    bullet.SetPosition({0, 0, 0});
    bullet.SetActive(true);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"zone trigger-enter bullet", "bullet trigger-enter zone"}));
    EXPECT_EQ(BulletObjectList(), objects) << "switched on where it was, not added again";
    EXPECT_NEAR(bullet.Position().z, 50 * eng::Time::FixedDeltaTime(), 1e-3f);
}

TEST_F(StandbyTest, ASwitchedOffSolidBodyNeitherPushesNorIsPushedAndComesBackAsNew) {
    eng::Object& crate = Make("crate", {0, 0.5f, 0});
    Box(crate, {1, 1, 1});
    eng::RigidBody& crateBody = Body(crate, false, false);
    eng::Object& ball = Make("ball", {3, 0.5f, 0});
    Sphere(ball, 0.5f);
    eng::RigidBody& ballBody = Body(ball, false, false);
    Step();
    // Off right inside the crate, where Bullet last had it: no contact, no push apart, no fall.
    ballBody.SetPosition({0, 0.5f, 0});
    ball.SetActive(false);
    Step(5);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(crate.Position(), (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(crateBody.Velocity(), (Vec3{}));
    EXPECT_EQ(ballBody.Velocity(), (Vec3{})) << "the simulation skips it";
    ball.SetPosition({6, 0.5f, 0});
    Step();
    eng::RaycastHit hit;
    EXPECT_FALSE(eng::Physics::Raycast({6, 3, 0}, {0, -1, 0}, 10, eng::Physics::kAllLayers, hit));

    // Back beside the crate with gravity turned on while off: it falls from rest, as a new body would.
    ballBody.SetUseGravity(true);
    ball.SetPosition({3, 10, 0});
    ball.SetActive(true);
    Step(10);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_NEAR(ballBody.Velocity().y, -9.81f * 10 * eng::Time::FixedDeltaTime(), 0.05f);
    EXPECT_EQ(crate.Position(), (Vec3{0, 0.5f, 0}));
}

// What standby cannot carry over is built anew, and what is destroyed while off leaves Bullet.
TEST_F(StandbyTest, ChangesWhileOffRebuildAndDestructionWhileOffLeavesBullet) {
    eng::Object& zone = Make("zone", {0, 0, 0});
    Box(zone, {1, 1, 1}, true);
    eng::Object& bullet = Make("bullet", {2, 0, 0});
    eng::SphereCollider& sphere = Sphere(bullet, 0.25f, true);
    Body(bullet, false, false);
    Step();
    const int objects = BulletObjects();

    bullet.SetActive(false);
    sphere.SetRadius(1.6f);  // reaches the zone from where it stands
    bullet.SetActive(true);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"zone trigger-enter bullet", "bullet trigger-enter zone"}));
    EXPECT_EQ(BulletObjects(), objects);

    bullet.SetActive(false);
    TakeLog();
    world.Destroy(bullet);
    world.FlushEndOfFrame();
    EXPECT_EQ(BulletObjects(), objects - 1);
    Step();
    EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace physics_test

#include "PhysicsFixture.h"
#include "platform/core/ContentLibrary.h"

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

// One step with a pair ending, one beginning and one going on: exits, then enters, then stays, each
// group by collider id, whatever order the pairs were found in.
TEST_F(PhysicsTest, OneStepDeliversExitsThenEntersThenStays) {
    for (const char* name : {"zoneA", "zoneB", "zoneC"}) {
        eng::Object& z = Make(name, {name[4] == 'A' ? 0.f : name[4] == 'B' ? 10.f : 20.f, 0, 0});
        Box(z, {1, 1, 1}, true);
    }
    eng::RigidBody* balls[3];
    const Vec3 starts[3] = {{0, 0, 0}, {10, 0, 0}, {18, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        eng::Object& b = Make("ball" + std::to_string(i + 1), starts[i]);
        Sphere(b, 0.25f);
        balls[i] = &Body(b, true);
    }
    Step();
    TakeLog();
    balls[1]->MovePosition({12, 0, 0});
    balls[2]->MovePosition({20, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(),
              (Log{"zoneB trigger-exit ball2", "ball2 trigger-exit zoneB", "zoneC trigger-enter ball3",
                   "ball3 trigger-enter zoneC", "zoneA trigger-stay ball1", "ball1 trigger-stay zoneA"}));
}

// A pair that ends because its collider goes away sends its exit inside that call, once. The side
// that goes away hears it only while its listeners are still enabled.
TEST_F(PhysicsTest, PairEndsAtOnceWhenItsColliderGoesAway) {
    struct Case {
        const char* name;
        void (*end)(eng::World&, eng::Object& ball, eng::Collider& collider);
        Log expected;
    };
    const Case cases[] = {
        {"disable collider",
         [](eng::World&, eng::Object&, eng::Collider& c) { c.SetEnabled(false); },
         {"zone trigger-exit ball", "ball trigger-exit zone"}},
        {"deactivate object",
         [](eng::World&, eng::Object& b, eng::Collider&) { b.SetActive(false); },
         {"zone trigger-exit ball"}},
        {"destroy object",
         [](eng::World& w, eng::Object& b, eng::Collider&) {
             w.Destroy(b);
             w.FlushEndOfFrame();
         },
         {"zone trigger-exit ball"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Object& zone = Make("zone", {0, 0, 0});
        Box(zone, {1, 1, 1}, true);
        eng::Object& ball = Make("ball", {0, 0, 0});
        eng::Collider& collider = Sphere(ball, 0.25f);
        Body(ball, true);
        Step();
        ASSERT_EQ(TakeLog(), (Log{"zone trigger-enter ball", "ball trigger-enter zone"}));
        c.end(world, ball, collider);
        EXPECT_EQ(TakeLog(), c.expected);
        Step(2);
        EXPECT_TRUE(TakeLog().empty());
        world.Destroy(zone);
        if (std::string(c.name) != "destroy object") world.Destroy(ball);
        world.FlushEndOfFrame();
        TakeLog();
    }
}

// A bullet that switches itself off on entry: the zone hears the enter and then the exit, nothing more.
TEST_F(PhysicsTest, ColliderSwitchedOffDuringItsOwnEnterEndsThePair) {
    struct OffOnEnter : eng::Component {
        void OnTriggerEnter(eng::Collider&) override { GetObject().SetActive(false); }
    };
    eng::Object& zone = Make("zone", {0, 0, 0});
    Box(zone, {1, 1, 1}, true);
    eng::Object& other = Make("other", {0, 0, 0});
    Box(other, {1, 1, 1}, true);
    eng::Object& bullet = Make("bullet", {0, 0, 0}, 0, false);
    bullet.AddComponent<OffOnEnter>();
    Sphere(bullet, 0.1f);
    Body(bullet, false, false);
    Step();
    // The bullet hears its first pair's enter and leaves; the second pair never begins.
    EXPECT_EQ(TakeLog(), (Log{"zone trigger-enter bullet", "zone trigger-exit bullet"}));
    Step();
    EXPECT_TRUE(TakeLog().empty());
}

// A dynamic crate whose collider sits on a child object lands on static ground: solid contact reports
// with normals pointing away from the other side, heard by the collider's object and the body's.
TEST_F(PhysicsTest, FallingCrateReportsContactsToColliderAndBodyObjects) {
    eng::Object& ground = Make("ground", {0, -0.5f, 0});
    Box(ground, {10, 1, 10});
    eng::Object& crate = Make("crate", {0, 0.6f, 0});
    Body(crate);
    eng::Object& shape = world.CreateObject("shape", &crate);
    shape.AddComponent<Recorder>()->log = &log;
    Box(shape, {1, 1, 1});
    for (int i = 0; i < 60 && log.empty(); ++i) Step();
    EXPECT_EQ(TakeLog(), (Log{"ground contact-enter shape", "shape contact-enter ground",
                              "crate contact-enter ground"}));
    auto* groundRec = ground.GetComponent<Recorder>();
    auto* shapeRec = shape.GetComponent<Recorder>();
    ASSERT_EQ(groundRec->enterNormals.size(), 1u);
    ASSERT_EQ(shapeRec->enterNormals.size(), 1u);
    EXPECT_NEAR(groundRec->enterNormals[0].y, -1.0f, 1e-3f);
    EXPECT_NEAR(shapeRec->enterNormals[0].y, 1.0f, 1e-3f);
    EXPECT_NEAR(crate.Position().y, 0.5f, 0.05f);
    Step(30);
    for (const std::string& line : TakeLog()) EXPECT_NE(line.find("contact-stay"), std::string::npos) << line;
}

// The layer matrix filters reports both ways; pairs left alone still report.
TEST_F(PhysicsTest, IgnoredLayerPairsNeitherCollideNorReport) {
    eng::Physics::IgnoreLayerCollision(8, 6);
    EXPECT_TRUE(eng::Physics::GetIgnoreLayerCollision(6, 8));
    eng::Object& player = Make("player", {0, 0, 0}, 6);
    Box(player, {1, 1, 1}, true);
    eng::Object& enemy = Make("enemy", {3, 0, 0}, 7);
    Box(enemy, {1, 1, 1}, true);
    eng::Object& bulletA = Make("bulletA", {0, 0, 0}, 8);
    Sphere(bulletA, 0.1f);
    Body(bulletA, true);
    eng::Object& bulletB = Make("bulletB", {3, 0, 0}, 8);
    Sphere(bulletB, 0.1f);
    Body(bulletB, true);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"enemy trigger-enter bulletB", "bulletB trigger-enter enemy"}));
}

// The game's layers.json: bullets pass each other and their own side, and hit the other side.
TEST_F(PhysicsTest, LayerMatrixComesFromTheContent) {
    eng::ContentLibrary library(TARVO_SOURCE_DIR "/content");
    std::string error;
    ASSERT_TRUE(library.LoadIndex(error)) << error;
    world.SetContent(&library);
    auto ignored = [&](const char* a, const char* b) {
        return eng::Physics::GetIgnoreLayerCollision(library.LayerIndex(a), library.LayerIndex(b));
    };
    EXPECT_TRUE(ignored("PlayerBullet", "EnemyBullet"));
    EXPECT_TRUE(ignored("EnemyBullet", "EnemyBullet"));
    EXPECT_TRUE(ignored("Player", "PlayerBullet"));
    EXPECT_TRUE(ignored("Enemy", "EnemyBullet"));
    EXPECT_FALSE(ignored("Enemy", "PlayerBullet"));
    EXPECT_FALSE(ignored("Player", "EnemyBullet"));
    EXPECT_FALSE(ignored("Default", "Ground"));
    world.SetContent(nullptr);
}

}  // namespace
}  // namespace physics_test

#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// A bullet of radius 0.05 fired along +z past a character capsule (radius 0.25, height 1.8, standing
// at the origin) must report in every relative position: speeds up to 150 units per second, lateral
// offsets up to a graze at 0.29, normal steps and slow-motion steps, trigger and solid bullets.
struct Shot {
    float speed;
    float offset;  // along x from the capsule's axis
    float height;  // of the line of fire
    float timeScale;
    bool triggerBullet;
    bool expectHit;
};

class FastBulletTest : public PhysicsTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(FastBulletTest, ReportsTheCharacterExactlyOnce) {
    const Shot s = GetParam();
    eng::Time::SetTimeScale(s.timeScale);
    eng::Time::SetFixedDeltaTime(0.02f * s.timeScale);
    eng::Object& character = Make("character", {0, 0, 0}, 7);
    Capsule(character, 0.25f, 1.8f, {0, 0.9f, 0});
    Body(character, true);
    int hits = 0;
    // Three phases of the step grid against the capsule.
    for (float phase : {0.0f, 0.37f, 0.71f}) {
        eng::Object& bullet = Make("bullet", {s.offset, s.height, -4.0f - phase * s.speed * 0.02f}, 8, false);
        Sphere(bullet, 0.05f, s.triggerBullet);
        eng::RigidBody& body = Body(bullet, false, false);
        body.SetContinuous(true);
        body.SetVelocity({0, 0, s.speed});
        TakeLog();
        for (int i = 0; i < 2000 && bullet.Position().z < 4.0f && bullet.Position().z > -20.0f; ++i)
            world.Frame(0.02f);
        int enters = 0;
        for (const std::string& line : TakeLog())
            if (line ==
                (s.triggerBullet ? "character trigger-enter bullet" : "character contact-enter bullet"))
                ++enters;
        EXPECT_LE(enters, 1) << "phase " << phase;
        hits += enters;
        world.Destroy(bullet);
        Step();
    }
    EXPECT_EQ(hits, s.expectHit ? 3 : 0);
}

std::vector<Shot> Shots() {
    std::vector<Shot> shots;
    for (float speed : {20.0f, 75.0f, 150.0f})
        for (float offset : {0.0f, 0.15f, 0.25f, 0.29f})
            for (float timeScale : {1.0f, 0.1f})
                for (bool trigger : {true, false})
                    shots.push_back({speed, offset, 0.9f, timeScale, trigger, true});
    // Over the top cap, near its rim, and clear misses.
    shots.push_back({150.0f, 0.0f, 1.82f, 1.0f, true, true});
    shots.push_back({150.0f, 0.2f, 1.6f, 0.1f, true, true});
    shots.push_back({150.0f, 0.31f, 0.9f, 1.0f, true, false});
    shots.push_back({150.0f, 0.0f, 1.86f, 0.1f, false, false});
    return shots;
}

INSTANTIATE_TEST_SUITE_P(Table, FastBulletTest, ::testing::ValuesIn(Shots()), [](const auto& info) {
    const Shot& s = info.param;
    auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v * 100))); };
    return "v" + n(s.speed / 100) + "_x" + n(s.offset) + "_y" + n(s.height) + "_ts" + n(s.timeScale) +
           (s.triggerBullet ? "_trigger" : "_solid");
});

}  // namespace
}  // namespace physics_test

// Bullets: whom they hurt and where they stop, their flight under scaled time, and their life in the
// pool on the real clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameplay/characters/Character.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/combat/WeaponSettings.h"
#include "kit/Pool.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/EventStream.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "tests/support/CharacterInCode.h"

namespace Tarvo {
namespace {

// Layers of content/layers.json.
constexpr int kDefault = 0;
// The bullets fired here stop on this layer and on kProps, while kDefault lies outside their mask.
// The touch cases rest on that split.
constexpr int kEnemy = 7;
constexpr int kProps = 12;

// The real bullet and hit templates in small pools, a shooter at the origin aiming along +z, and
// whatever the case puts in the bullet's way.
class BulletTest : public ::testing::Test {
protected:
    // A failed ASSERT in here ends the set-up and keeps the case's body from running, so the cases
    // can use weapon and pistol without checking them.
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        // Fifty physics steps a second against the sixty frames of Frame(), so steps and frames do
        // not line up one to one.
        eng::Time::SetFixedDeltaTime(0.02f);

        eng::Object& poolsObject = world.CreateObject("Pools");
        // Inactive until its list is filled, so that the manager comes alive with both pools
        // already set.
        poolsObject.SetActive(false);
        pools = poolsObject.AddComponent<Brantik::PoolManager>();
        pools->pools = {MakePool("Bullet", "Combat/Bullet", 3), MakePool("BulletHit", "Combat/BulletHit", 3)};
        poolsObject.SetActive(true);

        // The shooter stands one unit behind the muzzle, so its own body is not in the line of
        // fire unless a case moves it there. The muzzle's height of 1 lies within a body 1.8 high.
        shooter = &MakeCharacter("shooter", kDefault, {0, 0, -1});
        eng::Object& gun = world.CreateObject("gun", &shooter->GetObject());
        gun.SetPosition({0, 1, 0});
        weapon = gun.AddComponent<Weapon>();
        weapon->muzzleTransform = &gun;
        pistol = content.LoadAsset<WeaponSettings>("Weapons/Pistol");
        ASSERT_NE(pistol, nullptr);
        weapon->_settings = pistol;
        Frame();  // first frame: the pools fill
    }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }

    // Returns a value, so it reports with EXPECT: gtest's ASSERT macros need a void function. A
    // template that is not found fails the case with the lookup's own error.
    Brantik::Pool MakePool(std::string tag, std::string templ, int size) {
        Brantik::Pool pool;
        pool.tag = std::move(tag);
        std::string error;
        pool.pooledTemplate = {templ, content.FindTemplate(templ, error)};
        EXPECT_TRUE(pool.pooledTemplate) << error;
        pool.size = size;
        return pool;
    }

    // A character whose body (a kinematic capsule 1.8 high) stands at `at` on `layer`.
    Character& MakeCharacter(const std::string& name, int layer, eng::Vec3 at) {
        return fixtures::MakeCharacterInCode(world, name, at, layer);
    }
    // `at` is the centre and `thickness` runs along z, the line of fire: 0.05 at z = 10 fills
    // 9.975 to 10.025.
    eng::BoxCollider& MakeWall(int layer, eng::Vec3 at, float thickness = 0.5f) {
        eng::Object& wall = world.CreateObject("wall");
        wall.SetLayer(layer);
        wall.SetPosition(at);
        auto* box = wall.AddComponent<eng::BoxCollider>();
        box->SetSize({4, 4, thickness});
        return *box;
    }
    // Each frame is 1/60 of a real second whatever the time scale, so 60 frames are one real
    // second and, at scale 0.5, half a game second.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(1 / 60.0f);
    }
    Bullet& Fire(eng::Vec3 direction = eng::Vec3::Forward(), bool slowmo = false) {
        eng::Object* shot = weapon->Shoot(direction, slowmo);
        EXPECT_NE(shot, nullptr);
        return *shot->GetComponent<Bullet>();
    }
    // Impacts on show are the active copies under the pool's object; idle ones stay there
    // inactive. The search goes by name, so it depends on the root being called "Pools" and the
    // template "BulletHit".
    std::vector<eng::Object*> ActiveHits() const {
        std::vector<eng::Object*> out;
        for (eng::Object* o : world.Scenes().front()->FindRoot("Pools")->Children())
            if (o->Name() == "BulletHit" && o->ActiveSelf()) out.push_back(o);
        return out;
    }

    // Declared before the world, which is given a pointer to it: members are destroyed in reverse
    // order, so the library outlives its user.
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    Brantik::PoolManager* pools = nullptr;
    Character* shooter = nullptr;
    Weapon* weapon = nullptr;
    WeaponSettings* pistol = nullptr;
};

TEST_F(BulletTest, PassesThroughCharactersOutsideItsMaskHurtingEachThenStopsOnAWallWithItsImpact) {
    Character& first = MakeCharacter("first", kDefault, {0, 0, 3});
    Character& second = MakeCharacter("second", kDefault, {0.1f, 0, 6});
    // Thin: the step that reports the wall has carried the bullet through it.
    eng::BoxCollider& wall = MakeWall(kProps, {0, 1, 10}, 0.05f);
    Frame();
    Bullet& bullet = Fire();
    // 20 frames are a third of a second, so the bullet is near z = 8, with the bodies at 3 and 6
    // behind it and the wall at 10 ahead.
    Frame(20);  // 24 units a second: past both characters, short of the wall
    EXPECT_EQ(first.Life(), first.TotalLife() - bullet.damages);
    EXPECT_EQ(second.Life(), second.TotalLife() - bullet.damages);
    EXPECT_TRUE(bullet.GetObject().ActiveSelf());
    EXPECT_TRUE(ActiveHits().empty()) << "characters outside the mask show no impact";

    // Forty frames in all would make about 16 units of flight, well beyond the wall.
    Frame(20);
    EXPECT_FALSE(bullet.GetObject().ActiveSelf()) << "the wall's layer is in the mask";
    std::vector<eng::Object*> hits = ActiveHits();
    ASSERT_EQ(hits.size(), 1u);
    // One step of 0.02 s covers 0.48 units, far more than the wall's 0.05, so the bullet's last
    // position is off the wall and the impact has to be the nearest point of the wall's box.
    eng::Vec3 expected = wall.Bounds().ClosestPoint(bullet.GetObject().Position());
    EXPECT_NEAR(hits[0]->Position().x, expected.x, 1e-4f);
    EXPECT_NEAR(hits[0]->Position().y, expected.y, 1e-4f);
    EXPECT_NEAR(hits[0]->Position().z, expected.z, 1e-4f);
    // Without this distance the checks above would also pass for an impact simply placed at the
    // bullet.
    EXPECT_GT(eng::Distance(hits[0]->Position(), bullet.GetObject().Position()), 0.01f)
        << "on the wall, not where the bullet got to";
    EXPECT_EQ(hits[0]->Rotation(), eng::Quat::Identity());
    EXPECT_EQ(first.Life(), first.TotalLife() - bullet.damages) << "hurt once, not on every step";
}

// Who stands in the way decides the damage and whether the bullet stops.
struct TouchCase {
    const char* name;
    int layer;
    bool isShooter;  // the shooter's own body is in the way
    bool dead;
    // Loses exactly one bullet's damages.
    bool hurt;
    // The bullet goes inactive and leaves one impact; otherwise it is still flying and leaves
    // none.
    bool stops;
};

class BulletTouchTest : public BulletTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(BulletTouchTest, HurtsOnlyLivingOthersAndStopsOnLayersOfItsMask) {
    const TouchCase& c = GetParam();
    Character& target = c.isShooter ? *shooter : MakeCharacter("target", c.layer, {0, 0, 3});
    // The body is the first child and carries the collider, so layer and place are set there. For
    // the shooter this moves the body in front of the gun, while the gun, a later child, stays at
    // the origin.
    eng::Object& body = *target.GetObject().Children().front();
    body.SetLayer(c.layer);
    body.SetPosition({0, 0, 3});
    Frame();
    if (c.dead) target.Die();
    // Read after Die(), so a dead target is compared with whatever life its death left it.
    float lifeBefore = target.Life();

    Bullet& bullet = Fire();
    Frame(20);
    EXPECT_EQ(target.Life(), c.hurt ? lifeBefore - bullet.damages : lifeBefore);
    EXPECT_EQ(bullet.GetObject().ActiveSelf(), !c.stops);
    EXPECT_EQ(ActiveHits().size(), c.stops ? 1u : 0u);
}

// After the layer come isShooter, dead, hurt and stops. A living stranger outside the mask is left
// to the pass-through case above.
INSTANTIATE_TEST_SUITE_P(
    Touches, BulletTouchTest,
    ::testing::Values(TouchCase{"OtherInMask", kEnemy, false, false, true, true},
                      TouchCase{"ShooterInMask", kEnemy, true, false, false, true},
                      TouchCase{"ShooterOutsideMask", kDefault, true, false, false, false},
                      TouchCase{"DeadInMask", kEnemy, false, true, false, true},
                      TouchCase{"DeadOutsideMask", kDefault, false, true, false, false}),
    [](const ::testing::TestParamInfo<TouchCase>& info) { return std::string(info.param.name); });

TEST_F(BulletTest, AShotInSlowMotionKeepsItsSpeedAndFallsWithScaledTimeOnly) {
    eng::Time::SetTimeScale(0.15f);
    // The step shrinks with the time scale, to 0.003 s, which keeps the number of physics steps
    // per real second the same.
    eng::Time::SetFixedDeltaTime(0.02f * 0.15f);
    Bullet& bullet = Fire({0, 0, 5}, true);  // the direction's length does not matter
    EXPECT_EQ(bullet.Speed, pistol->bulletSpeedSlowmo);
    Frame(30);
    // 30 frames at scale 0.15 give 0.075 game seconds. The 30 at full speed below add 0.5, for
    // 0.575 in all.
    double gameSeconds = 30 * 0.15 / 60.0;
    eng::Time::SetTimeScale(1.0f);
    eng::Time::SetFixedDeltaTime(0.02f);
    Frame(30);
    gameSeconds += 30 / 60.0;

    auto* rb = bullet.GetObject().GetComponent<eng::RigidBody>();
    eng::Vec3 v = rb->Velocity();
    // Gravity acts on y alone, so the horizontal speed must still be the slow-motion one after
    // time has returned to normal.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), pistol->bulletSpeedSlowmo, 1e-3f);
    EXPECT_NEAR(v.y, -bullet.gravity * gameSeconds, 1e-3f);
    EXPECT_NEAR(bullet.GetObject().Position().z, pistol->bulletSpeedSlowmo * gameSeconds, 0.2f)
        << "the body flies the velocity it is given";
}

TEST_F(BulletTest, ARespawnedBulletStartsItsRealTimeLifeOverAndTheOthersEndOnTime) {
    // Half speed: the deactivation runs on real seconds, not game seconds.
    eng::Time::SetTimeScale(0.5f);
    // Straight up, where nothing stands in the way, so only the end of its life can stop a bullet.
    Bullet& first = Fire(eng::Vec3::Up());
    Bullet& second = Fire(eng::Vec3::Up());
    Bullet& third = Fire(eng::Vec3::Up());
    EXPECT_NE(&first, &second);
    EXPECT_NE(&second, &third);
    Frame(300);  // 5 real seconds
    Bullet& fourth = Fire(eng::Vec3::Up());
    EXPECT_EQ(&fourth, &first) << "the pool of three hands out its oldest again";
    EXPECT_NEAR(fourth.GetObject().Position().y, 1.0f, 1e-4f) << "moved back to the muzzle";

    // The second and third were fired at 0 s and live 10 real seconds, so both are just over.
    Frame(306);  // 10.1 s
    EXPECT_FALSE(second.GetObject().ActiveSelf());
    EXPECT_FALSE(third.GetObject().ActiveSelf());
    // The first copy's old deadline of 10 s has passed, but its new one is 5 + 10 = 15 s.
    Frame(114);  // 12 s
    EXPECT_TRUE(first.GetObject().ActiveSelf()) << "the first life's deactivation was cancelled";
    Frame(186);  // 15.1 s
    EXPECT_FALSE(first.GetObject().ActiveSelf());
}

TEST_F(BulletTest, MissingPoolsWarnWithTheirTagAndCrashNothing) {
    eng::LogCapture log;
    weapon->bulletTag = "Missile";
    EXPECT_EQ(weapon->Shoot(eng::Vec3::Forward(), false), nullptr);
    EXPECT_TRUE(log.HasWarningContaining("Pool with tag : Missile doesn't exist.")) << log.Warnings().size();

    weapon->bulletTag = "Bullet";
    MakeWall(kProps, {0, 1, 3});
    Frame();
    Bullet& bullet = Fire();
    // Changed in flight, before the bullet has covered the distance to the wall, so the unknown
    // tag is the one looked up on impact.
    bullet.bulletHitTag = "Sparks";
    Frame(20);
    EXPECT_FALSE(bullet.GetObject().ActiveSelf()) << "stops without its impact";
    EXPECT_TRUE(log.HasWarningContaining("Pool with tag : Sparks doesn't exist."));

    // Drops the earlier warnings, so the last check can only be met by the shot fired without a
    // manager.
    log.Clear();
    world.Destroy(pools->GetObject());
    // Destruction waits for the end of the frame; flushing it here makes the manager vanish before
    // the next shot.
    world.FlushEndOfFrame();
    ASSERT_EQ(Brantik::PoolManager::Instance(), nullptr);
    EXPECT_EQ(weapon->Shoot(eng::Vec3::Forward(), false), nullptr);
    EXPECT_TRUE(log.HasWarningContaining("Pool with tag : Bullet doesn't exist.")) << "no pools at all";
}

}  // namespace
}  // namespace Tarvo

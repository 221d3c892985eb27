// Barrels and glass from the shipped hazard templates: the blast front killing enemies in range at
// distance / 5 real seconds, an enemy that walked out spared, a pane that breaks once, and a shot
// aimed the way the player's tap aims reaching what was tapped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/Explosive.h"
#include "gameplay/combat/Glass.h"
#include "gameplay/combat/Trigger.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/player/Character_ChairShooting.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/physics/Physics.h"

namespace Tarvo {
namespace {

class HazardTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        Enemy::lastDeathTime = -100.0f;
        Enemy::chainKillCount = 1;
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        eng::Time::SetFixedDeltaTime(0.02f);
        eng::Object& floor = world.CreateObject("Floor");
        floor.SetLayer(content.LayerIndex("Ground"));
        floor.SetPosition({0, -0.5f, 0});
        floor.AddComponent<eng::BoxCollider>()->SetSize({40, 1, 40});
    }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }

    eng::Object& Spawn(const std::string& templ, eng::Vec3 at) {
        eng::Object* o = content.Instantiate(world, templ, nullptr);
        EXPECT_NE(o, nullptr);
        o->SetPosition(at);
        return *o;
    }
    Enemy& SpawnEnemy(eng::Vec3 at) { return *Spawn("Enemies/Enemy", at).GetComponent<Enemy>(); }

    // Where the player's tap along this ray aims: the shipped shooting mask, as a shot does.
    bool AimAlong(eng::Vec3 origin, eng::Vec3 direction, eng::RaycastHit& hit) {
        if (!shooting)
            shooting = Spawn("Characters/MainCharacter", {0, -50, 0})
                           .GetComponentInChildren<Character_ChairShooting>();
        EXPECT_NE(shooting, nullptr);
        return shooting && eng::Physics::Raycast(origin, direction, 200.0f, shooting->shootingMask, hit);
    }
    // A player bullet from `from` toward `to`, at the first weapon's slow-motion speed (it falls on
    // the way, as the game's bullets do).
    void Fire(eng::Vec3 from, eng::Vec3 to) {
        eng::Object& bullet = Spawn("Combat/Bullet", from);
        bullet.SetRotation(eng::Quat::LookRotation(to - from, eng::Vec3::Up()));
        bullet.GetComponent<Bullet>()->Init();
        bullet.GetComponent<Bullet>()->Speed = 40.0f;
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(1 / 60.0f);
    }

    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    Character_ChairShooting* shooting = nullptr;
};

TEST_F(HazardTest, TheBlastKillsTheEnemiesInRangeNearestFirstAndSparesOneThatLeft) {
    Explosive& barrel = *Spawn("Hazards/Barrel", {0, 0, 0}).GetComponent<Explosive>();
    Enemy& near = SpawnEnemy({1.0f, 0, 0});
    Enemy& far = SpawnEnemy({0, 0, 3.0f});
    Enemy& leaver = SpawnEnemy({-2.0f, 0, 0});
    Frame(5);
    ASSERT_EQ(barrel.InRangeEnemies(), (std::vector<eng::Handle<Enemy>>{&near, &far, &leaver}));
    leaver.SetPosition({-10, 0, 0});
    Frame(5);
    ASSERT_EQ(barrel.InRangeEnemies(), (std::vector<eng::Handle<Enemy>>{&near, &far}));

    eng::Time::SetTimeScale(0.2f);  // the front runs on real time
    barrel.Explode();
    int nearDeath = -1, farDeath = -1;
    for (int frame = 1; frame <= 60; ++frame) {
        Frame();
        if (near.IsDead && nearDeath < 0) nearDeath = frame;
        if (far.IsDead && farDeath < 0) farDeath = frame;
    }
    eng::Time::SetTimeScale(1.0f);
    EXPECT_NEAR(nearDeath, 12, 1) << "1 unit: 0.2 s";
    EXPECT_NEAR(farDeath, 36, 1) << "3 units: 0.6 s";
    EXPECT_FALSE(leaver.IsDead);
}

TEST_F(HazardTest, ATapOnAHazardAimsAtItAndTheShotSetsItOff) {
    struct Case {
        const char* hazard;
        float middle;  // height of the hazard's middle
    };
    for (Case c : {Case{"Hazards/Barrel", 0.45f}, Case{"Hazards/Extinguisher", 0.3f}}) {
        SCOPED_TRACE(c.hazard);
        eng::Object& hazard = Spawn(c.hazard, {0, 0, 7});
        Enemy& enemy = SpawnEnemy({1.5f, 0, 7});
        Frame(3);
        // From a seated player's muzzle toward the hazard's middle, as a tap on it aims.
        eng::Vec3 from{0, 1.1f, 0};
        eng::RaycastHit hit;
        ASSERT_TRUE(AimAlong(from, eng::Vec3{0, c.middle, 7} - from, hit))
            << "the ray passes the trigger volumes alone";
        EXPECT_NEAR(hit.point.z, 7.0f, 0.5f) << "aims at the hazard, not the floor behind it";
        Fire(from, hit.point);
        for (int frame = 0; frame < 120 && !enemy.IsDead; ++frame) Frame();
        EXPECT_TRUE(enemy.IsDead) << "the blast reached the enemy beside it";
        EXPECT_FALSE(hazard.Find("AimVolume")->ActiveSelf()) << "nothing left to aim at";
        Frame(30);
        EXPECT_GT(enemy.Position().x, 3.0f) << "thrown away from the blast";
        EXPECT_NEAR(enemy.Position().y, 0.0f, 0.3f) << "along the ground";
        hazard.SetActive(false);
        enemy.GetObject().SetActive(false);
        Frame();
    }
}

TEST_F(HazardTest, ABarrelGoesUpInFlamesAndLeavesOnlyABurntSpot) {
    eng::Object& barrel = Spawn("Hazards/Barrel", {0, 0, 0});
    Frame();
    barrel.GetComponent<Explosive>()->Explode();
    Frame();
    EXPECT_FALSE(barrel.Find("Mesh")->ActiveSelf());
    EXPECT_TRUE(barrel.Find("Scorch")->ActiveSelf());
    for (const char* fx : {"FX_Fireball", "FX_ShockRing", "FX_Flash"})
        EXPECT_TRUE(barrel.Find(fx)->ActiveSelf()) << fx;
    for (const char* fx : {"FX_Flames", "FX_Smoke", "FX_Debris"})
        EXPECT_GT(barrel.Find(fx)->GetComponent<eng::ParticleSystemComponent>()->ParticleCount(), 0) << fx;
    eng::Time::SetTimeScale(0.15f);  // the fireball is a real-time flash, slow motion or not
    Frame(60);
    eng::Time::SetTimeScale(1.0f);
    EXPECT_FALSE(barrel.Find("FX_Fireball")->ActiveSelf());
    EXPECT_FALSE(barrel.Find("FX_ShockRing")->ActiveSelf());
}

// What is spent stays in the scene: a body killed in the air (a dive, a blast) and an extinguisher
// that went off fall and come to rest on the floor where they fell, and stay there.
TEST_F(HazardTest, ACorpseAndASpentExtinguisherFallAndRestOnTheFloor) {
    Enemy& enemy = SpawnEnemy({0, 1.0f, 5});
    eng::Object& extinguisher = Spawn("Hazards/Extinguisher", {3, 1.5f, 0});
    Frame();
    enemy.Die();
    extinguisher.GetComponent<Extinguisher>()->Explode();
    eng::Object& body = enemy.Body()->GetObject();
    Frame(20);
    EXPECT_LT(body.Position().y, 0.9f) << "it falls";
    EXPECT_LT(extinguisher.Position().y, 1.4f) << "it drops into the simulation";
    for (int second = 0; second < 3; ++second) {
        SCOPED_TRACE(second);
        Frame(60);
        EXPECT_NEAR(body.Position().y, 0.0f, 0.05f) << "the corpse lies on the floor";
        EXPECT_NEAR(body.Position().x, 0.0f, 0.05f);
        EXPECT_NEAR(body.Position().z, 5.0f, 0.05f);
        EXPECT_NEAR(extinguisher.Position().y, 0.0f, 0.05f) << "the extinguisher stands on the floor";
    }
}

TEST_F(HazardTest, APaneBreaksOnceIntoOneBrokenVersionThatGoesAwayLater) {
    eng::Object& pane = Spawn("Hazards/GlassPane", {0, 0, 0});
    Glass& glass = *pane.GetComponent<Glass>();
    Frame();
    glass.Break();
    glass.Break();
    int shown = 0;
    eng::Object* shattered = nullptr;
    for (eng::Object* s : glass.glassShattereds)
        if (s->ActiveSelf()) ++shown, shattered = s;
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(pane.Find("Pane")->ActiveSelf());
    ASSERT_NE(shattered, nullptr);
    EXPECT_GE(shattered->Children().size(), 12u) << "many shards, not a few panes";
    Frame(20);
    float flownOn = 0;
    for (eng::Object* shard : shattered->Children()) flownOn += shard->Position().z;
    EXPECT_GT(flownOn / static_cast<float>(shattered->Children().size()), 0.5f)
        << "the shards fly on along the bullet's way";
    // Watched as it goes: once destroyed the object is freed and may not be read.
    bool gone = false;
    world.OnObjectDestroyed.Add(this, [&gone, shattered](eng::Object& o) { gone |= &o == shattered; });
    Frame(6 * 60);
    world.OnObjectDestroyed.RemoveKey(this);
    EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace Tarvo

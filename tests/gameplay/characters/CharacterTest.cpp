// Characters: life and hits, the order of a death's notifications, the main character's failure, and
// the ground probe's rays.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow/GameManager_Tarvo.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/FacesAnimations.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/combat/WeaponSettings.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "kit/SaveManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/EventStream.h"
#include "platform/core/Haptics.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Storage.h"
#include "platform/graphics/MeshRenderer.h"
#include "tests/support/CharacterInCode.h"
#include "tests/support/GameManagerInCode.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

class CharacterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        folder = fs::temp_directory_path() / ("tarvo-chars-" + std::to_string(::getpid()));
        eng::Storage::SetDataFolder(folder);
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        eng::Time::SetFixedDeltaTime(0.02f);
    }
    void TearDown() override {
        // Tests stream into their own locals, gone before the world's teardown.
        eng::EventStream::SetWriter({});
        fs::remove_all(folder);
        eng::Log::SetEchoToStderr(true);
    }

    MainCharacter& SpawnMainCharacter() {
        eng::Object* o = content.Instantiate(world, "Characters/MainCharacter", nullptr);
        EXPECT_NE(o, nullptr);
        world.Frame(1 / 60.0f);  // first frames: life, model, animator
        return *o->GetComponent<MainCharacter>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(1 / 60.0f);
    }

    fs::path folder;
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
};

TEST_F(CharacterFixture, TwoHitsOfFiftyKillAndAHitOfZeroStillShowsTheHurtFace) {
    MainCharacter& mc = SpawnMainCharacter();
    ASSERT_NE(mc.faces, nullptr);
    eng::MeshRenderer* face = mc.Body()->Model->CurrentFace();
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->SharedMaterial(), mc.faces->hurtFaceMaterial);

    mc.Hit(0);
    EXPECT_EQ(face->SharedMaterial(), mc.faces->hurtFaceMaterial);
    EXPECT_EQ(mc.Life(), 100.0f);
    mc.Hit(50);
    EXPECT_FALSE(mc.IsDead);
    mc.Hit(50);
    EXPECT_TRUE(mc.IsDead) << "0 counts as dead";
}

TEST_F(CharacterFixture, DeathListenersRunInOrderBeforeIsDeadAndOnlyOnce) {
    MainCharacter& mc = SpawnMainCharacter();
    std::vector<std::string> heard;
    auto onAny = [&](Character* c) {
        heard.push_back(std::string("OnDeath:") + (c->IsDead ? "dead" : "alive"));
    };
    Character::OnDeath().Add(this, onAny);
    mc.OnDeathInstance.Add(
        this, [&] { heard.push_back(std::string("OnDeathInstance:") + (mc.IsDead ? "dead" : "alive")); });
    mc.Hit(100);
    mc.Hit(30);  // hits after death still land
    EXPECT_EQ(mc.Life(), -30.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnDeath:alive", "OnDeathInstance:alive"}));
    Character::OnDeath().RemoveKey(this);
}

TEST_F(CharacterFixture, TheMainCharactersDeathFailsTheLevelWithYouLoseAndStopsTheBody) {
    auto* gm = &fixtures::MakeGameManagerInCode(world);
    gm->GetObject().AddComponent<LevelManager_Tarvo>();
    MainCharacter& mc = SpawnMainCharacter();
    std::vector<nlohmann::json> ends;
    eng::EventStream::SetWriter([&](std::string_view line) {
        const nlohmann::json e = nlohmann::json::parse(line);
        if (e["event"] == "level_end") ends.push_back(e);
    });
    gm->UIManager_NotifyClickStartGame();
    ASSERT_TRUE(gm->IsLevelStarted());
    mc.Body()->Rb->SetVelocity({0, 0, 5});
    eng::Haptics::ClearRecorded();

    mc.Hit(100);
    EXPECT_EQ(mc.CurrentAction, Character::CharacterAction::Dead);
    EXPECT_EQ(mc.Velocity(), (eng::Vec3{0, 0, 0}));
    EXPECT_FALSE(gm->IsLevelStarted());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["won"], false);
    EXPECT_EQ(ends[0]["message"], "YOU LOSE");
    // The death feedback's heavy pulse, the level manager's failure, the character's own failure,
    // then the hit's light pulse.
    using eng::HapticKind;
    EXPECT_EQ(eng::Haptics::Recorded(),
              (std::vector<HapticKind>{HapticKind::ImpactHeavy, HapticKind::Failure, HapticKind::Failure,
                                       HapticKind::ImpactLight}));

    // A second death repeats neither the death's own notifications nor the failure: the level is
    // already lost.
    int deaths = 0;
    mc.OnDeathInstance.Add(this, [&] { ++deaths; });
    eng::Haptics::ClearRecorded();
    mc.Die();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(mc.CurrentAction, Character::CharacterAction::Dead);
    EXPECT_TRUE(eng::Haptics::Recorded().empty());
    EXPECT_EQ(ends.size(), 1u) << "the level ended once";
}

TEST_F(CharacterFixture, GetShotWithoutSubscribersStillSilencesTheBehaviours) {
    MainCharacter& mc = SpawnMainCharacter();
    mc.CurrentAction = Character::CharacterAction::ChairRiding;
    mc.GetShot();
    EXPECT_EQ(mc.CurrentAction, Character::CharacterAction::GetShot);
}

TEST_F(CharacterFixture, TheMainCharacterHoldsTheWeaponOfTheSaveInItsHand) {
    MainCharacter& mc = SpawnMainCharacter();
    ASSERT_NE(mc.Body()->Model->WeaponHandler(), nullptr);
    eng::Object* held = nullptr;
    // The weapon manager equips on its first frame; here the character is equipped directly.
    mc.InitWeapon(content.LoadAsset<WeaponSettings>("Weapons/Uzi"));
    ASSERT_NE(mc.CurrentWeapon, nullptr);
    held = &mc.CurrentWeapon->GetObject();
    EXPECT_TRUE(held->IsDescendantOf(mc.Body()->Model->WeaponHandler()));
    EXPECT_EQ(mc.CurrentWeapon->Settings()->id, 2);
}

// The ground probe, on a body standing above a ground box.
struct ProbeCase {
    const char* name;
    float scale;         // the body's uniform scale
    eng::Vec3 groundAt;  // centre of a 0.4 x 0.2 x 0.4 ground box, its top at y = 0
    bool multipleCheck;
    bool groundOnMask;
    bool expected;
};

class GroundProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(GroundProbeTest, RaysFindTheGroundAsDescribed) {
    const ProbeCase& c = GetParam();
    eng::World world;
    constexpr int kGround = 10;
    eng::Object& ground = world.CreateObject("ground");
    ground.SetLayer(c.groundOnMask ? kGround : 12);
    ground.SetPosition(c.groundAt);
    ground.AddComponent<eng::BoxCollider>()->SetSize({0.4f, 0.2f, 0.4f});

    Character_Body* b = fixtures::MakeCharacterInCode(world, "character").Body();
    b->GetObject().SetLocalScale({c.scale, c.scale, c.scale});
    b->groundCheckMultipleCheck = c.multipleCheck;
    b->SetGroundMask({1u << kGround});
    world.Frame(0.02f);
    eng::RaycastHit hit;
    EXPECT_EQ(b->GroundCheck(b->groundCheckDistance, hit), c.expected) << c.name;
}

// Scale 1: every ray starts one unit up and reaches 0.1 below the feet. At scale 2 the centre ray
// starts two units up (its local point is scaled) and falls short; side rays still start one unit up.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroundProbeTest,
    ::testing::Values(ProbeCase{"centre, scale 1", 1, {0, -0.1f, 0}, false, true, true},
                      ProbeCase{"centre, ground off the mask", 1, {0, -0.1f, 0}, false, false, false},
                      ProbeCase{"side point only, single check", 1, {0.5f, -0.1f, 0}, false, true, false},
                      ProbeCase{"side point only, multiple check", 1, {0.5f, -0.1f, 0}, true, true, true},
                      ProbeCase{"back side point, multiple check", 1, {0, -0.1f, -0.5f}, true, true, true},
                      ProbeCase{"centre, scale 2 starts too high", 2, {0, -0.1f, 0}, false, true, false},
                      ProbeCase{"side at scale 2 is one unit up", 2, {1.0f, -0.1f, 0}, true, true, true}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace Tarvo

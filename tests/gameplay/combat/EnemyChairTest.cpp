// The chair rider, on the shipped EnemyOnChair template in a small world: a floor, the main character
// off to one side, and the rider's end point placed before the rider first becomes active.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "flow/GameManager_Tarvo.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyBehaviours.h"
#include "gameplay/player/Chair.h"
#include "kit/SaveManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Storage.h"
#include "platform/physics/Physics.h"
#include "tests/support/GameManagerInCode.h"
#include "tests/support/TempDataFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;
using Brantik::SaveManager;

constexpr float kStep = 1 / 60.0f;

class EnemyChairTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        SaveManager::currentSave().hasDisplayTuto = true;
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        eng::Time::SetFixedDeltaTime(kStep);

        eng::Object& floor = world.CreateObject("Floor");
        floor.SetLayer(content.LayerIndex("Ground"));
        floor.SetPosition({0, -0.5f, 0});
        floor.AddComponent<eng::BoxCollider>()->SetSize({60, 1, 60});

        fixtures::MakeGameManagerInCode(world);
        eng::Object* player = content.Instantiate(world, "Characters/MainCharacter", nullptr);
        ASSERT_NE(player, nullptr);
        player->SetPosition(kPlayerAt);
        mc = player->GetComponent<MainCharacter>();
    }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }

    // A rider at `at` whose ride points at `end`; null end: no end point at all.
    void SpawnRider(const eng::Vec3* end, float speed = 10.0f, eng::Vec3 at = {}) {
        eng::Object& holder = world.CreateObject("Holder");
        holder.SetPosition(at);
        holder.SetActive(false);  // the ride's direction is taken on creation: set the end point first
        eng::Object* o = content.Instantiate(world, "Enemies/EnemyOnChair", &holder);
        ASSERT_NE(o, nullptr);
        enemy = o->GetComponent<Enemy>();
        ride = o->Find("Brain/ChairMove")->GetComponent<Enemy_ChairMove>();
        ASSERT_NE(ride, nullptr);
        ASSERT_NE(ride->chair, nullptr) << "the template wires its own chair";
        chair = ride->chair;
        if (end) {
            eng::Object& point = world.CreateObject("RideEnd");
            point.SetPosition(*end);
            ride->endPoint = &point;
        }
        ride->speed = speed;
        enemy->delayToDetectPlayer = 0.0f;
        holder.SetActive(true);
        Frames(30);  // settle on the floor
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kStep);
    }
    void Detect() {
        enemy->EnemyGroup_NotifyMainCharaDetected();
        Frames(2);
        ASSERT_TRUE(ride->IsMoving());
    }
    // Where the seat looks, flattened, against where the player is seen from the rider.
    void ExpectSeatFacesThePlayer() {
        eng::Vec3 look = chair->Rotation().Forward();
        eng::Vec3 toPlayer = mc->Position() - enemy->Position();
        toPlayer.y = 0;
        toPlayer = toPlayer.Normalized();
        EXPECT_NEAR(look.x, toPlayer.x, 0.02f);
        EXPECT_NEAR(look.y, 0.0f, 0.02f);
        EXPECT_NEAR(look.z, toPlayer.z, 0.02f);
    }

    static constexpr eng::Vec3 kPlayerAt{-6, 0, -4};
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    test_support::TempDataFolder data{world, "tarvo-chair-rider"};
    fs::path folder = data.path;
    MainCharacter* mc = nullptr;
    Enemy* enemy = nullptr;
    Enemy_ChairMove* ride = nullptr;
    Chair* chair = nullptr;
};

struct RideCase {
    const char* name;
    eng::Vec3 end;
    float speed;
    eng::Vec3 velocity;  // expected, units per second
};

class EnemyChairRideTest : public EnemyChairTest, public ::testing::WithParamInterface<RideCase> {};

TEST_P(EnemyChairRideTest, TheRiderRollsOnItsChairTowardItsEndPointAtItsSpeedFacingThePlayer) {
    const RideCase& c = GetParam();
    SpawnRider(&c.end, c.speed);
    eng::Vec3 chairStart = chair->Position();
    Frames(30);
    EXPECT_NEAR(chair->Velocity().Length(), 0.0f, 0.05f) << "idle until detected";
    EXPECT_NEAR((chair->Position() - chairStart).Length(), 0.0f, 0.02f);

    Detect();
    eng::Vec3 from = chair->Position();
    Frames(60);
    eng::Vec3 moved = chair->Position() - from;
    EXPECT_NEAR(chair->Velocity().x, c.velocity.x, 0.05f);
    EXPECT_NEAR(chair->Velocity().z, c.velocity.z, 0.05f);
    // One second of steps: the chair covers its speed along the ride, and nothing sideways or up.
    EXPECT_NEAR(moved.x, c.velocity.x, 0.25f);
    EXPECT_NEAR(moved.y, 0.0f, 0.05f);
    EXPECT_NEAR(moved.z, c.velocity.z, 0.25f);
    // The rider sits on the seat, wherever the chair has rolled.
    eng::Vec3 seat = chair->Sit()->Position();
    EXPECT_NEAR((enemy->Position() - seat).Length(), 0.0f, 0.05f);
    ExpectSeatFacesThePlayer();
}

INSTANTIATE_TEST_SUITE_P(
    Rides, EnemyChairRideTest,
    ::testing::Values(RideCase{"Ahead", {0, 0, 8}, 3.0f, {0, 0, 3}},
                      // The end point's height is dropped: the ride stays level.
                      RideCase{"DiagonalAndHigh", {4, 5, -4}, 2.0f, {1.41421f, 0, -1.41421f}},
                      // Straight above: no direction, the chair stays while the seat still turns.
                      RideCase{"StraightAbove", {0, 6, 0}, 10.0f, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyChairTest, TheRideGoesOnAfterTheRidersDeath) {
    eng::Vec3 end{5, 0, 0};
    SpawnRider(&end, 2.0f);
    Detect();
    Frames(10);
    enemy->Die();
    eng::Vec3 from = chair->Position();
    Frames(60);
    EXPECT_TRUE(ride->IsMoving());
    EXPECT_NEAR(chair->Velocity().x, 2.0f, 0.05f);
    EXPECT_NEAR(chair->Position().x - from.x, 2.0f, 0.25f);
    EXPECT_NEAR((enemy->Position() - chair->Sit()->Position()).Length(), 0.0f, 0.05f)
        << "the body stays seated";
}

TEST_F(EnemyChairTest, WithoutAnEndPointTheChairHoldsStillUnderItsRider) {
    SpawnRider(nullptr);
    Detect();
    Frames(30);
    EXPECT_NEAR(chair->Velocity().Length(), 0.0f, 0.05f);
    ExpectSeatFacesThePlayer();
}

}  // namespace
}  // namespace Tarvo

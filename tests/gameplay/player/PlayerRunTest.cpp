// The player's run through a level over the shipped main scene, with the level's plain character
// swapped for the player rig: the run-up judged at the start line, the jump, the ride, the seat's
// spin and swing, a hit, the finish, and one whole level played with taps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow/GameManager_Tarvo.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/EndLevelSequence.h"
#include "gameplay/combat/EnemyGroup.h"
#include "gameplay/combat/TapFastSequence.h"
#include "gameplay/level/LevelLayout.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "gameplay/player/Chair.h"
#include "gameplay/player/Character_ChairRiding.h"
#include "gameplay/player/Character_EndLevelSequence.h"
#include "gameplay/player/Character_RunToChairTransition.h"
#include "gameplay/player/Character_RunWithChair.h"
#include "kit/GameManager.h"
#include "kit/SaveManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/EventStream.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Storage.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Physics.h"
#include "tests/support/TempDataFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;
using Action = Character::CharacterAction;
using Brantik::SaveManager;

// Plays the player rig through the main scene's first level in steps of 1/60 s and checks speeds,
// positions, events and the save along the way. Boot loads the scene, removes the enemy groups,
// finds the rig's parts and starts the game; a gauge passed to it fixes the run-up speed. RideAt
// goes on from there until the character is on the chair. The tests then step frames until an
// action, event or haptic pulse shows up, and measure durations by the number of frames. Level
// results come from the event lines that SetUp's writer collects.
constexpr float kFrame = 1.0f / 60.0f;

// Heading in degrees, 0 along +z and 90 along +x: a forward of (1, 0, 1) gives 45. The result lies
// between -180 and 180, so two headings can be subtracted directly only away from that seam.
float Yaw(eng::Quat q) {
    eng::Vec3 f = q.Forward();
    return std::atan2(f.x, f.z) * eng::kRadToDeg;
}

// SetUp does not boot the level, because each test picks its own gauge. The pointers are null
// until Boot has run, directly or through RideAt.
class PlayerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        eng::EventStream::SetWriter(
            [this](std::string_view line) { events.push_back(nlohmann::json::parse(line)); });
    }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }

    // The main scene with the first level, whose character is replaced by the player rig before the
    // first frame. With `gauge` the tap-fast sequence is stopped at that value, so the run-up speed
    // is fixed.
    void Boot(float gauge = -1.0f) {
        // A fresh save, so that the first level is the one loaded and winning it shows as level 2.
        SaveManager::currentSave() = {};
        ASSERT_TRUE(SaveManager::SaveGame());
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        world.LoadScene("Game", eng::LoadMode::Single);
        // Completes the load without running a frame, so the level can be found and changed before
        // its first one.
        world.FlushEndOfFrame();
        eng::Scene* level = world.FindScene("SCN_Level_1");
        ASSERT_NE(level, nullptr);
        // The player's run alone: the level's encounters would fight it.
        for (eng::Object* root : level->Roots())
            if (root->GetComponent<EnemyGroup>()) world.Destroy(*root);
        world.FlushEndOfFrame();
        rig = level->FindRoot("Floor")->Find("PlayerRig");
        ASSERT_NE(rig, nullptr);
        mc = MainCharacter::Instance();
        ASSERT_NE(mc, nullptr);
        run = rig->GetComponentInChildren<Character_RunWithChair>();
        jump = rig->GetComponentInChildren<Character_RunToChairTransition>();
        ride = rig->GetComponentInChildren<Character_ChairRiding>();
        finish = rig->GetComponentInChildren<Character_EndLevelSequence>();
        endSequence = rig->GetComponentInChildren<EndLevelSequence>();
        chair = rig->GetComponentInChildren<Chair>();
        ASSERT_TRUE(run && jump && ride && finish && endSequence && chair);
        ASSERT_EQ(ride->CurrentChair(), chair) << "the rig wires the chair";
        Frame();
        // The start screen waits for a tap; the tests start the game directly.
        if (auto* gm = Brantik::GameManager::Current(); gm && !gm->IsLevelStarted())
            gm->UIManager_NotifyClickStartGame();
        tapFast = TapFastSequence::Instance();
        ASSERT_NE(tapFast, nullptr);
        ASSERT_EQ(mc->CurrentAction, Action::RunWithChair) << "the level start begins the run-up";
        if (gauge >= 0.0f) {
            // Stopped before the value is set, so the sequence does not move the gauge afterwards.
            // The default of -1 leaves it running for taps, while 0 counts as a real value.
            tapFast->StopSequence();
            tapFast->SetCurrentTapPercent(gauge);
        }
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The world runs first and BeginFrame follows, so input fed before a call is still
            // there for the frame it is meant for.
            world.Frame(kFrame);
            eng::Input::BeginFrame();
        }
    }
    // Frames until `done` holds, at most `limit`; the count run.
    template <typename F>
    int FrameUntil(F done, int limit) {
        // The condition is tested before each frame, so one that already holds costs none and
        // returns 0. A result equal to the limit does not say whether it was met, so that has to
        // be checked separately.
        int n = 0;
        while (!done() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
    void RideAt(float gauge) {
        Boot(gauge);
        FrameUntil([&] { return mc->CurrentAction == Action::ChairRiding; }, 400);
        ASSERT_EQ(mc->CurrentAction, Action::ChairRiding);
    }
    std::vector<nlohmann::json> Events(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["event"] == type) out.push_back(e);
        return out;
    }
    int Count(eng::HapticKind kind) const {
        int n = 0;
        for (eng::HapticKind k : eng::Haptics::Recorded()) n += k == kind;
        return n;
    }

    // Declared before the world and so destroyed after it, because the writer appends here
    // whenever an event is written.
    std::vector<nlohmann::json> events;
    eng::LogCapture log;
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    test_support::TempDataFolder data{world, "tarvo-player"};
    fs::path folder = data.path;
    eng::Object* rig = nullptr;
    MainCharacter* mc = nullptr;
    Character_RunWithChair* run = nullptr;
    Character_RunToChairTransition* jump = nullptr;
    Character_ChairRiding* ride = nullptr;
    Character_EndLevelSequence* finish = nullptr;
    EndLevelSequence* endSequence = nullptr;
    Chair* chair = nullptr;
    TapFastSequence* tapFast = nullptr;
};

// ---------------------------------------------------------------- run-up and start line

struct StartLineCase {
    const char* name;
    float gauge;
    float minSpeed;
    // The speed expected from the gauge, 15 at a full one: 0.4 gives 6 and 0.5 gives 7.5.
    float speed;
    bool mounts;
};

class StartLineTest : public PlayerRunTest, public ::testing::WithParamInterface<StartLineCase> {};

TEST_P(StartLineTest, TheSpeedFromTheGaugeDecidesAtTheLine) {
    const StartLineCase& c = GetParam();
    Boot(c.gauge);
    run->minSpeedToContinue = c.minSpeed;
    Frame(3);
    EXPECT_NEAR(run->CurrentSpeed(), c.speed, 1e-4f);
    EXPECT_NEAR(mc->Velocity().z, c.speed, 0.05f) << "the character runs at the gauge's speed";
    EXPECT_NEAR(chair->Velocity().z, c.speed, 0.3f) << "and pushes the chair at the same speed";

    // Stops at whichever outcome comes first, because a lost run stays in the run-up action and
    // would otherwise use up all 300 frames.
    int frames =
        FrameUntil([&] { return mc->CurrentAction != Action::RunWithChair || run->IsLosing(); }, 300);
    ASSERT_LT(frames, 300) << "the character reaches the start line";
    EXPECT_FALSE(tapFast->IsSequenceStarted());
    std::vector<nlohmann::json> ends = Events("level_end");
    if (!c.mounts) {
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0]["won"], false);
        EXPECT_EQ(ends[0]["message"], "TOO SLOW");
        EXPECT_EQ(Count(eng::HapticKind::Failure), 1);
        Frame(30);
        EXPECT_EQ(mc->CurrentAction, Action::RunWithChair) << "a lost run stays in the run-up";
        EXPECT_LT(run->CurrentSpeed(), run->ChairCurrentSpeed()) << "the chair coasts on ahead";
        EXPECT_GT(run->CurrentSpeed(), 0.0f);
        return;
    }
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(mc->CurrentAction, Action::RunToChairTransition);
    // 2.21 s is 132.6 frames, cut to 132. This check falls 3 frames short, at 129, and the next
    // one comes at 135, so the two lie on either side of the switch.
    Frame(static_cast<int>(2.21f / kFrame) - 3);
    EXPECT_EQ(mc->CurrentAction, Action::RunToChairTransition) << "the salto lasts 2.21 s";
    Frame(6);
    EXPECT_EQ(mc->CurrentAction, Action::ChairRiding);
    EXPECT_FLOAT_EQ(ride->CurrentSpeed(), c.speed) << "the ride goes on at the speed reached";
}

// The last case meets the minimum exactly, so the comparison has to let an equal speed through;
// 0.5 and 7.5 are exact in float, which keeps rounding out of it.
INSTANTIATE_TEST_SUITE_P(Gauges, StartLineTest,
                         ::testing::Values(StartLineCase{"FullGauge", 1.0f, 7.0f, 15.0f, true},
                                           StartLineCase{"Gauge04IsTooSlow", 0.4f, 7.0f, 6.0f, false},
                                           StartLineCase{"ExactlyTheMinimumMounts", 0.5f, 7.5f, 7.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerRunTest, DuringTheSaltosSecondSecondTheChairFallsBehindByTheGap) {
    Boot(1.0f);
    // The gap the chair has to lose: 2 units in one second, hence 15 - 2 = 13 in the middle
    // sample.
    ASSERT_NEAR(jump->StartChairDistanceToPlayer(), 2.0f, 1e-3f);
    FrameUntil([&] { return mc->CurrentAction == Action::RunToChairTransition; }, 200);
    // Sampled in the middle of each stretch, away from the steps at its edges.
    struct Sample {
        float at;
        float chairSpeed;
    } samples[] = {{0.5f, 15.0f}, {1.5f, 13.0f}, {2.12f, 15.0f}};
    float elapsed = 0.0f;
    for (const Sample& s : samples) {
        while (jump->TransitionElapsedTime() < s.at) Frame();
        elapsed = jump->TransitionElapsedTime();
        EXPECT_NEAR(chair->Velocity().z, s.chairSpeed, 0.3f) << "at " << elapsed << " s";
        EXPECT_NEAR(mc->Velocity().z, 15.0f, 0.05f);
    }
}

// ---------------------------------------------------------------- ride

TEST_F(PlayerRunTest, TheRideRollsAtConstantSpeedWithTheCharacterOnTheSeat) {
    RideAt(0.8f);
    // A gauge of 0.8 gives 12 units per second, so 60 frames cover 12 units.
    float z0 = mc->Position().z;
    Frame(60);
    EXPECT_NEAR(mc->Position().z - z0, 12.0f, 0.3f);
    EXPECT_NEAR(chair->Velocity().z, 12.0f, 0.05f);
    EXPECT_NEAR(chair->Velocity().x, 0.0f, 0.05f);
    eng::Vec3 seat = ride->SeatPoint();
    EXPECT_LT(eng::Distance(mc->Position(), seat), 0.3f) << "pinned to the seat point each step";
    EXPECT_LT(eng::Angle(mc->Body()->Rotation(), chair->Rotation()), 1.0f) << "facing as the seat";
}

TEST_F(PlayerRunTest, TheSeatSpinsAwayFromTheFirstEnemySide) {
    for (int side : {-1, 1}) {
        SCOPED_TRACE(side);
        RideAt(0.8f);
        if (side == 1) {
            // The level's setting, written as content would.
            LevelManager_Tarvo* lm = LevelManager_Tarvo::Instance();
            const eng::TypeDesc& desc = eng::DescOf<LevelManager_Tarvo>();
            eng::LoadContext ctx(content, "test");
            std::string error;
            ASSERT_TRUE(desc.FindField("firstEnemySide")->read(desc.fromComponent(lm), 1, ctx, error))
                << error;
            // The ride takes its spin direction from the level when it starts, so it is started
            // again, at the same speed of 12, to pick up the new side.
            ride->StartBehaviour(12.0f);
        }
        EXPECT_FLOAT_EQ(ride->CurrentChairRotationDirection(), static_cast<float>(-side));
        float before = Yaw(chair->Rotation());
        // Two seconds at about 5 degrees each come to 10; multiplying by -side makes the expected
        // turn positive for either side.
        Frame(120);
        float turned = Yaw(chair->Rotation()) - before;
        EXPECT_GT(turned * -side, 3.0f) << "about 5 degrees per second, lagging a little";
        EXPECT_LT(turned * -side, 11.0f);
    }
}

struct SwingCase {
    const char* name;
    eng::Vec3 shot;
    float direction;
};

class SwingTest : public PlayerRunTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(SwingTest, AShotSetsTheSpinSenseAndTheTarget) {
    RideAt(0.8f);
    // The seat has already been spinning, so it is turned back to face +z; left and right then
    // depend on the shot's x alone.
    chair->SetRotation(eng::Quat::Identity());
    ride->NotifyShootingDirection(GetParam().shot);
    EXPECT_FLOAT_EQ(ride->CurrentChairRotationDirection(), GetParam().direction);
    // The target ignores height: the shot (-1, 0.2, 1) aims the seat along (-0.71, 0, 0.71).
    eng::Vec3 flat{GetParam().shot.x, 0.0f, GetParam().shot.z};
    EXPECT_LT(eng::Angle(ride->TargChairRotation().Forward(), flat.Normalized()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Shots, SwingTest,
                         ::testing::Values(SwingCase{"StraightAhead", {0, 0.3f, 1}, 1.0f},
                                           SwingCase{"ToTheRight", {1, 0, 1}, 1.0f},
                                           SwingCase{"ToTheLeft", {-1, 0.2f, 1}, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerRunTest, BeingShotStopsChairAndCharacterAndTheSpin) {
    RideAt(0.8f);
    mc->GetShot();
    EXPECT_EQ(mc->CurrentAction, Action::GetShot);
    EXPECT_EQ(ride->CurrentSpeed(), 0.0f);
    Frame(30);
    EXPECT_LT(chair->Velocity().Length(), 0.2f);
    EXPECT_LT(std::abs(mc->Velocity().z), 0.2f);
    eng::Quat seat = chair->Rotation();
    ride->NotifyShootingDirection({1, 0, 0});
    ride->StartBehaviour(0.0f);  // even a ride started again has no spin left
    Frame(30);
    EXPECT_EQ(ride->CurrentRotationSpeed(), 0.0f);
    EXPECT_LT(std::abs(Yaw(chair->Rotation()) - Yaw(seat)), 90.0f);
}

// ---------------------------------------------------------------- finish

TEST_F(PlayerRunTest, TheEndLinePlacesAndPlaysTheFinish) {
    RideAt(0.8f);  // 12 units per second
    LevelEnd* end = LevelEnd::Instance();
    ASSERT_NE(end, nullptr);
    // 12 * 0.5 * 1.33 is 7.98, the way covered while slowing evenly from 12 to 0 in 1.33 s; with
    // the extra 0.5 the secretary stands 8.48 past the box.
    EXPECT_NEAR(end->EndSecretary()->GetObject().Position().z,
                end->EndBox()->Position().z + 12 * 0.5f * 1.33f + 0.5f, 1e-3f)
        << "Init at the start line put the secretary where the salto lands";

    FrameUntil([&] { return mc->CurrentAction == Action::EndLevel; }, 600);
    ASSERT_EQ(mc->CurrentAction, Action::EndLevel) << "the end line starts the finish";
    EXPECT_TRUE(endSequence->IsSequenceStarted());
    EXPECT_TRUE(rig->Find("vCamEnd")->ActiveSelf());
    EXPECT_FALSE(rig->Find("vCamChairRiding")->ActiveSelf());
    float dropZ = mc->Position().z;
    float chairZ = chair->Position().z;

    // The drop runs on game time; the landing's delays on real time.
    eng::Time::SetTimeScale(0.5f);
    // The first light pulse marks the landing. At half time scale the 1.33 game seconds take 2.66
    // real ones, about 160 frames.
    int landing = FrameUntil([&] { return Count(eng::HapticKind::ImpactLight) > 0; }, 400);
    EXPECT_NEAR(landing * kFrame, 1.33f / 0.5f, 0.05f);
    EXPECT_NEAR(mc->Position().z - dropZ, 12 * 1.33f / 2, 0.3f);
    EXPECT_NEAR(chair->Position().z, chairZ, 0.3f) << "the chair stops where it is";
    // Counted from the landing. On game time the 0.7 s would take 1.4 s at this scale.
    int completion = FrameUntil([&] { return !Events("level_end").empty(); }, 200);
    EXPECT_NEAR(completion * kFrame, 0.7f, 0.04f) << "not stretched by the time scale";
    ASSERT_EQ(Events("level_end").size(), 1u);
    EXPECT_EQ(Events("level_end")[0]["won"], true);
    EXPECT_EQ(SaveManager::currentSave().level, 2);

    eng::Time::SetTimeScale(1.0f);
    // Added to the completion frames below, so the 3.59 s also run from the landing.
    int walk = FrameUntil([&] { return finish->CurrentWalkSpeed() > 0.0f; }, 400);
    EXPECT_NEAR((completion + walk) * kFrame, 3.59f, 0.05f);
    float x0 = mc->Position().x;
    Frame(59);  // the walk's first frame already ran
    EXPECT_NEAR(finish->CurrentWalkSpeed(), 5.0f, 1e-3f) << "full speed after one game second";
    Frame(60);
    EXPECT_NEAR(finish->CurrentWalkSpeed(), 5.0f, 1e-3f);
    // The first second averages 2.5 and the next runs at 5, about 7.5 units in all, so 6.5 leaves
    // some slack.
    EXPECT_GT(mc->Position().x - x0, 6.5f) << "walking off along world right";
    endSequence->StartSequence();
    // Two seconds, longer than the 0.7 s completion delay, so a repeated completion would have
    // shown.
    Frame(120);
    EXPECT_EQ(Events("level_end").size(), 1u) << "a second entry does not complete the level again";
}

TEST_F(PlayerRunTest, InitPlacesTheSecretaryHalfTheSlideAheadOfTheEndBox) {
    Boot(0.0f);
    // Changed after Boot to show that Init works from the current value: 10 * 0.5 * 2 + 0.5 =
    // 10.5.
    finish->saltoAnimDuration = 2.0f;
    endSequence->Init(10.0f);
    LevelEnd* end = LevelEnd::Instance();
    eng::Vec3 d = end->EndSecretary()->GetObject().Position() - end->EndBox()->Position();
    EXPECT_NEAR(d.z, 10.5f, 1e-4f);
    EXPECT_NEAR(d.x, 0.0f, 1e-4f);
}

// ---------------------------------------------------------------- a whole level

TEST_F(PlayerRunTest, TappingFastPlaysTheLevelFromTheRunUpToItsCompletion) {
    // No gauge is given, so the tap sequence keeps running and the taps set the speed.
    Boot();
    // Capped at 60 * 20 = 1200 frames, or 20 s, so a level that does not finish fails below
    // instead of hanging.
    int frame = 0;
    // Twelve taps a second hold the gauge near full.
    while (Events("level_end").empty() && frame < 60 * 20) {
        if (frame % 5 == 0)
            eng::Input::FeedPointerDown(540, 900);
        else if (frame % 5 == 1)
            eng::Input::FeedPointerUp();
        Frame();
        ++frame;
    }
    std::vector<nlohmann::json> ends = Events("level_end");
    ASSERT_EQ(ends.size(), 1u) << "after " << frame << " frames, action "
                               << static_cast<int>(mc->CurrentAction);
    EXPECT_EQ(ends[0]["won"], true);
    EXPECT_EQ(mc->CurrentAction, Action::EndLevel);
    // Above 12 means that the taps had the gauge over 0.8 at the start line, since a full gauge
    // gives 15.
    EXPECT_GT(ride->CurrentSpeed(), 12.0f);
    EXPECT_GT(mc->Position().z, 112.0f) << "landed past the end line";
    EXPECT_EQ(SaveManager::currentSave().level, 2);
}

}  // namespace
}  // namespace Tarvo

// Small worlds: the chair's roll sound against its forward speed, and the tap-fast gauge's taps and
// drain.

#include <gtest/gtest.h>

#include <string>

#include "gameplay/combat/TapFastSequence.h"
#include "gameplay/player/Chair.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/fx/AudioSourceComponent.h"

namespace Tarvo {
namespace {

// Runs the chair and the tap gauge at a fixed 60 frames a second, because both results depend on
// the frame time. The chair cases load the chair template, set a velocity and read the roll volume
// after one frame. The gauge cases feed pointer presses before a frame and follow the fill as taps
// raise it and the drain lowers it.
constexpr float kFrame = 1.0f / 60.0f;

struct RollCase {
    const char* name;
    float forwardSpeed;
    float volume;
};

class ChairRollSoundTest : public ::testing::TestWithParam<RollCase> {};

TEST_P(ChairRollSoundTest, VolumeFollowsTheForwardSpeedAndTheFrameTime) {
    // Declared before the world, which keeps a pointer to it, so the world is destroyed first.
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    std::string error;
    ASSERT_TRUE(content.LoadIndex(error)) << error;
    eng::World world;
    world.SetContent(&content);
    world.CreateScene("Test");
    eng::Object* object = content.Instantiate(world, "Player/Chair", nullptr);
    ASSERT_NE(object, nullptr);
    Chair* chair = object->GetComponent<Chair>();
    ASSERT_NE(chair, nullptr);
    ASSERT_NE(chair->rollSound, nullptr);
    EXPECT_FLOAT_EQ(chair->soundMultiplier, 0.5f) << "the authored volume";
    EXPECT_EQ(chair->rollSound->Volume(), 0.0f) << "silent until it rolls";
    // Falling in empty space: nothing slows the forward speed.
    chair->SetVelocity({0, 0, GetParam().forwardSpeed});
    world.Frame(kFrame);
    EXPECT_NEAR(chair->rollSound->Volume(), GetParam().volume, 1e-4f);
}

// Expected volume is multiplier times forward speed times frame time, held between 0 and 1: speed
// 10 gives 0.5 * 10 / 60, about 0.083, and speed 1000 would give 8.3 but stops at 1.
INSTANTIATE_TEST_SUITE_P(Speeds, ChairRollSoundTest,
                         ::testing::Values(RollCase{"Forward10", 10.0f, 0.5f * 10.0f * kFrame},
                                           RollCase{"Standing", 0.0f, 0.0f},
                                           RollCase{"Backward", -10.0f, 0.0f},
                                           RollCase{"ClampedToOne", 1000.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

class TapFastGaugeTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.CreateScene("Test");
        gauge = world.CreateObject("TapFast").AddComponent<TapFastSequence>();
        gauge->StartSequence();
    }
    // Input state is static and outlives the world, so a finger left down would carry over into
    // the next test.
    void TearDown() override { eng::Input::Reset(); }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Frame(kFrame);
            // Comes after the world's frame: a press fed beforehand is still new when the gauge
            // reads it, and merely held from the next frame on.
            eng::Input::BeginFrame();
        }
    }
    eng::World world;
    TapFastSequence* gauge = nullptr;
};

TEST_F(TapFastGaugeTest, AHeldTouchCountsOnceAndASingleTapDrainsInAThirdOfASecond) {
    Frame(30);
    EXPECT_EQ(gauge->CurrentTapPercent(), 0.0f) << "no taps, no gauge";
    eng::Input::FeedPointerDown(100, 100);
    Frame();
    float afterTap = gauge->CurrentTapPercent();
    // A tap adds 0.1 and the drain per second is 0.3 plus 0.6 times the fill: 0.1 - 0.36 / 60
    // leaves 0.094.
    EXPECT_NEAR(afterTap, 0.1f - (0.3f + 0.6f * 0.1f) * kFrame, 2e-3f);
    Frame(5);  // still held
    EXPECT_LT(gauge->CurrentTapPercent(), afterTap) << "holding adds nothing";
    int frames = 0;
    while (gauge->CurrentTapPercent() > 0.0f && frames < 120) {
        Frame();
        ++frames;
    }
    // The 6 covers the tap's own frame and the five held ones. The drain slows from 0.36 to 0.3 a
    // second as the gauge empties, so 0.1 lasts about 0.31 s, or 19 frames.
    EXPECT_NEAR((frames + 6) * kFrame, 0.1f / 0.32f, 0.05f) << "about a third of a second";
}

TEST_F(TapFastGaugeTest, NineTapsASecondHoldAFullGauge) {
    gauge->SetCurrentTapPercent(1.0f);
    for (int second = 0; second < 3; ++second)
        for (int frame = 0; frame < 60; ++frame) {
            // Presses fall on frames 0, 7 and so on up to 56, nine a second, each released one
            // frame later so that the next counts as a new tap.
            if (frame % 7 == 0 && frame < 63) eng::Input::FeedPointerDown(100, 100);
            if (frame % 7 == 1) eng::Input::FeedPointerUp();
            Frame();
        }
    EXPECT_GT(gauge->CurrentTapPercent(), 0.85f) << "about 9 taps a second against 0.9 lost a second";
}

}  // namespace
}  // namespace Tarvo

// The coin cloud: a burst of coin particles turned into coins that fly to the coin counter, the
// counter counting up to the saved coins, one light pulse per arrival, and the stop once the last
// coin can have arrived.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow/screens/EndScoreCoinCloudSequence.h"
#include "kit/SaveManager.h"
#include "kit/ui/UICanvasPoints.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleSystemComponent.h"

namespace Brantik {
namespace {

using eng::Object;

// Plays the coin cloud sequence on a canvas built in code and watches it from outside, frame by
// frame. SetUp wires a 30-particle burst, a coin template, a coin container and the counter's icon
// and text into the sequence, then counts its ended and stopped events. A test starts the sequence
// with the amount won and steps the world at 60 frames a second, so durations are checked as frame
// counts. The saved currency already includes the win, so the counter runs up to it from below.
class KeyProgressCoinCloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        SaveManager::currentSave().currencyCount = 125;
        world.SetContent(&content);
        canvas.AddComponent<eng::Canvas>();
        canvas.AddComponent<eng::RectTransform>()->Stretch();

        // The counter at the top right, the burst in the middle of a scaled panel.
        Object& counter = Element("Counter", canvas, {360, 120}, {-200, 880});
        icon = Element("IMG_coin", counter, {100, 100}, {-120, 0}).AddComponent<eng::Image>();
        text = Element("TXT_coins", counter, {240, 120}, {60, 0}).AddComponent<eng::Text>();
        Object& panel = Element("Panel", canvas, {800, 800}, {0, -200});
        // At this scale the burst's offset of 100 becomes 80 canvas units, so panel units and
        // canvas units differ and positions must be converted between them.
        panel.SetLocalScale({0.8f, 0.8f, 1});
        Object& emitter = Element("Burst", panel, {10, 10}, {100, 0});
        emitter.SetActive(false);
        burst = emitter.AddComponent<eng::ParticleSystemComponent>();
        eng::ParticleSystemSettings s;
        s.looping = false;
        s.playOnAwake = false;
        s.duration = 1;
        s.startLifetime = eng::MinMaxFloat::Constant(0.5f);
        s.startSpeed = eng::MinMaxFloat::Range(100, 300);
        s.rateOverTime = 0;
        // The whole burst comes at time 0 and rateOverTime is 0, so exactly 30 particles are
        // expected; the limit of 40 leaves room for them.
        s.bursts = {{0, 30}};
        s.maxParticles = 40;
        s.simulationSpace = eng::SimulationSpace::World;
        burst->SetSettings(s);
        emitter.SetActive(true);
        container = &Element("Coins", canvas, {0, 0}, {0, 0});
        // Stretched over the canvas so that a coin's local offset is measured from the canvas
        // centre, which the arrival check relies on.
        container->GetComponent<eng::RectTransform>()->Stretch();

        coinTree = {{"root",
                     {{"name", "Coin"},
                      {"components",
                       {{{"type", "RectTransform"}, {"sizeDelta", {60, 60}}},
                        {{"type", "Image"}, {"picture", "icon:coin"}}}}}}};
        Object& host = world.CreateObject("CoinCloud");
        // Kept inactive while its references are filled in, so the sequence is not enabled half
        // wired.
        host.SetActive(false);
        cloud = host.AddComponent<EndScoreCoinCloudSequence>();
        cloud->ps_coinCloud = burst;
        // The template is given the tree's address, so the tree is a member of the fixture and not
        // a local of SetUp.
        cloud->coinTemplate = {"Coin", &coinTree};
        cloud->particlesContainer = container;
        cloud->img_hudCoins = icon;
        cloud->txt_hudCoins = text;
        host.SetActive(true);
        cloud->OnSequenceEnded.Add(this, [this] { ++ended; });
        cloud->OnSequenceStopped.Add(this, [this] { ++stopped; });
    }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }

    Object& Element(const char* name, Object& parent, eng::UiPoint size, eng::UiPoint position) {
        Object& o = world.CreateObject(name, &parent);
        auto* rt = o.AddComponent<eng::RectTransform>();
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        return o;
    }
    void Frame() { world.Frame(1 / 60.0f); }
    int LightPulses() const {
        int n = 0;
        for (eng::HapticKind k : eng::Haptics::Recorded()) n += k == eng::HapticKind::ImpactLight;
        return n;
    }

    eng::LogCapture log;
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    Object& canvas = world.CreateObject("Canvas");
    eng::Image* icon = nullptr;
    eng::Text* text = nullptr;
    eng::ParticleSystemComponent* burst = nullptr;
    Object* container = nullptr;
    nlohmann::json coinTree;
    EndScoreCoinCloudSequence* cloud = nullptr;
    int ended = 0, stopped = 0;
};

TEST_F(KeyProgressCoinCloudTest, EveryParticleBecomesACoinThatFliesToTheCounterWhileItCountsUp) {
    // Each coin, as it is torn down on arrival, sits on the counter's icon. Its layout is gone by
    // then, but the container fills the canvas at one pixel a unit: a coin's spot is the centre
    // plus its offset.
    eng::UiPoint target;
    ASSERT_TRUE(UICanvasPoints::ScreenPivot(icon->GetObject(), target));
    int arrivedOnIcon = 0, arrived = 0;
    world.OnObjectDestroyed.Add(this, [&](Object& o) {
        if (o.Name() != "Coin") return;
        ++arrived;
        eng::Vec3 at = o.LocalPosition();
        // 540 and 960 are the canvas centre in pixels; a coin counts as landed when it is less
        // than one pixel off on both axes.
        if (std::abs(540 + at.x - target.x) < 1 && std::abs(960 + at.y - target.y) < 1) ++arrivedOnIcon;
    });

    cloud->StartSequence(25);
    EXPECT_TRUE(cloud->IsSequenceStarted());
    EXPECT_TRUE(burst->IsPlaying());
    int frame = 0, createdAt = -1, stoppedAt = -1;
    std::vector<int> counted;
    // 180 frames are 3 s, twice the expected run of 0.5 s plus 1 s, so a second stop or a late
    // coin would still be seen.
    for (; frame < 180; ++frame) {
        Frame();
        if (createdAt < 0 && cloud->CoinsInFlight() > 0) {
            createdAt = frame;
            EXPECT_EQ(cloud->CoinsInFlight(), 30);
            EXPECT_EQ(container->Children().size(), 30u);
        }
        if (stoppedAt < 0 && stopped > 0) stoppedAt = frame;
        // std::stoi throws on an empty string, so frames before the counter is first written are
        // skipped.
        if (!text->GetText().empty()) counted.push_back(std::stoi(text->GetText()));
    }
    ASSERT_GE(createdAt, 0) << "no coin was made from the burst";
    EXPECT_NEAR(createdAt, 30, 1) << "the coins take over after one particle lifetime (0.5 s)";
    EXPECT_NEAR(stoppedAt - createdAt, 60, 1) << "the stop comes 1 s after the coins were made";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(cloud->IsSequenceStarted());

    EXPECT_EQ(arrived, 30);
    EXPECT_EQ(arrivedOnIcon, 30);
    EXPECT_EQ(LightPulses(), 30);
    EXPECT_EQ(cloud->CoinsInFlight(), 0);
    EXPECT_TRUE(container->Children().empty());

    ASSERT_FALSE(counted.empty());
    // 125 saved minus 25 won: the count starts at 100 or just above, not at 0.
    EXPECT_GE(counted.front(), 100);
    // Equal neighbours pass, since several frames can show the same number, but a drop fails.
    EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
    EXPECT_EQ(counted.back(), 125);
}

TEST_F(KeyProgressCoinCloudTest, NothingWonStopsAtOnceWithoutABurst) {
    cloud->StartSequence(0);
    // Both events have to come inside StartSequence itself, as no frame runs before these checks.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(cloud->IsSequenceStarted());
    EXPECT_FALSE(burst->IsPlaying());
    // 90 frames are 1.5 s, the time a real run takes to make its coins and stop, so a delayed
    // burst would show up here.
    for (int i = 0; i < 90; ++i) Frame();
    EXPECT_EQ(burst->ParticleCount(), 0);
    EXPECT_TRUE(container->Children().empty());
    EXPECT_TRUE(eng::Haptics::Recorded().empty());
    EXPECT_TRUE(text->GetText().empty());
}

}  // namespace
}  // namespace Brantik

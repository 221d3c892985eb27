// Sounds on objects, mixed headless on the real clock until a device takes over.

#include <cmath>
#include <limits>

#include "FxFixture.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/AudioSourceComponent.h"

namespace {

using eng::AudioSourceComponent;
using fx_test::kFrame;

class AudioComponentTest : public fx_test::FxFixture {
protected:
    // Half a second: ten test frames.
    eng::AudioClip beep{"beep", std::vector<float>(eng::kAudioSampleRate / 2, 0.25f)};
    eng::Object& speaker = world.CreateObject("speaker");

    AudioSourceComponent& Source() {
        auto* s = speaker.AddComponent<AudioSourceComponent>();
        s->SetClip(&beep);
        return *s;
    }
};

TEST_F(AudioComponentTest, AOneShotEndsOnTheRealClockHeadless) {
    auto& source = Source();
    eng::Time::SetTimeScale(0.1f);  // slow motion does not stretch sound
    source.Play();
    Frames(9);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Source().Time(), 0.45f, 1e-4f);
    Frames(1);
    EXPECT_FALSE(source.IsPlaying());

    source.SetLoop(true);
    source.Play();
    Frames(25);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioComponentTest, ADevicePullingStopsTheHeadlessMixAndMuteSilences) {
    auto& audio = eng::AudioService::Of(world);
    auto& source = Source();
    audio.SetDevicePulling(true);
    source.Play();
    Frames(20);
    EXPECT_TRUE(source.IsPlaying());  // nobody pulled

    float out[2 * 256];
    audio.Mixer().Mix(out, 256);
    EXPECT_GT(out[0], 0.1f);
    audio.SetMuted(true);
    audio.Mixer().Mix(out, 256);
    EXPECT_EQ(out[2 * 255], 0.0f);

    audio.SetDevicePulling(false);
    Frames(10);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioComponentTest, VolumeIsKeptWithinZeroAndOne) {
    struct Case {
        float set, expected;
    } cases[] = {{0.4f, 0.4f}, {-0.5f, 0.0f}, {1.7f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    auto& source = Source();
    for (const Case& c : cases) {
        source.SetVolume(c.set);
        EXPECT_EQ(source.Volume(), c.expected) << "set " << c.set;
        EXPECT_EQ(source.volume, c.expected);
    }
}

TEST_F(AudioComponentTest, DeactivationStopsAndTakesTheSourceOutOfTheMixer) {
    auto& audio = eng::AudioService::Of(world);
    auto& source = Source();
    EXPECT_EQ(audio.Mixer().SourceCount(), 1);
    source.Play();
    speaker.SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(audio.Mixer().SourceCount(), 0);

    eng::LogCapture log;
    eng::Log::SetEchoToStderr(false);
    source.Play();
    eng::Log::SetEchoToStderr(true);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(log.HasWarningContaining("speaker"));

    speaker.SetActive(true);
    world.Destroy(speaker);
    Frames(1);
    EXPECT_EQ(audio.Mixer().SourceCount(), 0);
}

TEST(AudioContent, ASourceFromContentFindsItsClipClampsAndPlaysOnStart) {
    fx_test::ContentFolder folder;
    folder.Write("sounds/blip.json", R"({"length": 0.1, "layers": [{"wave": "sine"}]})");
    folder.Write("scenes/Fx.json", R"({"objects": [
        {"name": "a", "components": [{"type": "AudioSource", "clip": "blip", "volume": 3}]},
        {"name": "b", "components": [{"type": "AudioSource", "clip": "blip", "playOnStart": false, "loop": true}]},
        {"name": "c", "components": [{"type": "AudioSource", "clip": "nope"}]}]})");
    eng::ContentLibrary library(folder.root);
    eng::World world;
    world.SetContent(&library);
    eng::LogCapture log;
    eng::Log::SetEchoToStderr(false);
    ASSERT_NE(library.LoadScene(world, "Fx"), nullptr);
    eng::Log::SetEchoToStderr(true);
    auto source = [&](const char* name) {
        return world.Scenes()[0]->FindRoot(name)->GetComponent<AudioSourceComponent>();
    };

    EXPECT_TRUE(log.HasWarningContaining("nope"));
    EXPECT_EQ(source("c")->Clip(), nullptr);
    ASSERT_NE(source("a")->Clip(), nullptr);
    EXPECT_EQ(source("a")->Clip()->Name(), "blip");
    EXPECT_EQ(source("a")->Volume(), 1.0f);
    EXPECT_TRUE(source("a")->IsPlaying());
    EXPECT_FALSE(source("b")->IsPlaying());
    EXPECT_TRUE(source("b")->Source().Loop());
    for (int i = 0; i < 2; ++i) world.Frame(kFrame);
    EXPECT_FALSE(source("a")->IsPlaying());
}

}  // namespace

// Sounds on objects, mixed headless on the real clock until a device takes over.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "FxFixture.h"
#include "platform/core/EventStream.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/AudioSourceComponent.h"

namespace {

using eng::AudioSourceComponent;
using fx_test::kFrame;

// The fixture owns the clip and one active object. Source() puts a component on that object, and
// Frames() from the base moves the world on by 0.05 real seconds per frame. With no device
// pulling, those frames are also what advances the sound, so a test can say exactly where in the
// half-second clip it stands.
class AudioComponentTest : public fx_test::FxFixture {
protected:
    // Half a second: ten test frames.
    eng::AudioClip beep{"beep", std::vector<float>(eng::kAudioSampleRate / 2, 0.25f)};
    eng::Object& speaker = world.CreateObject("speaker");

    AudioSourceComponent& Source() {
        // Each call adds another component, so a test calls this once and keeps the reference.
        auto* s = speaker.AddComponent<AudioSourceComponent>();
        s->SetClip(&beep);
        return *s;
    }
};

TEST_F(AudioComponentTest, AOneShotEndsOnTheRealClockHeadless) {
    auto& source = Source();
    // Nine frames of 0.05 s are 0.45 s of clip, and the slow motion of 0.1 must not show in that
    // position. The tenth frame reaches the clip's 0.5 s and the sound ends by itself.
    source.SetFollowTimeScale(false);
    eng::Time::SetTimeScale(0.1f);  // a sound outside the world is not stretched by slow motion
    source.Play();
    Frames(9);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Source().Time(), 0.45f, 1e-4f);
    Frames(1);
    EXPECT_FALSE(source.IsPlaying());

    source.SetLoop(true);
    source.Play();
    // 25 frames are 1.25 s, two and a half times the clip, so only looping can keep it playing;
    // after that it takes Stop() to end it.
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
    // One second passes, twice the clip's length. With a device pulling, world frames must not
    // advance the mixer as well, or the sound would run at double speed.
    Frames(20);
    EXPECT_TRUE(source.IsPlaying());  // nobody pulled

    // The output is interleaved stereo, two floats for each of the 256 frames.
    float out[2 * 256];
    audio.Mixer().Mix(out, 256);
    EXPECT_GT(out[0], 0.1f);
    audio.SetMuted(true);
    audio.Mixer().Mix(out, 256);
    // The check looks at the last frame of the block, index 510, not the first, which leaves the
    // mixer room to fade out within the block instead of cutting off with a click.
    EXPECT_EQ(out[2 * 255], 0.0f);

    audio.SetDevicePulling(false);
    // Back in headless mode the world's frames drive the mix again: half a second more is enough
    // to finish the clip, part of which the two blocks above have already used.
    Frames(10);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioComponentTest, VolumeIsKeptWithinZeroAndOne) {
    // NaN has its own row because it compares false with both bounds, so an ordinary clamp would
    // hand it through unchanged. It must come out as silence.
    struct Case {
        float set, expected;
    } cases[] = {{0.4f, 0.4f}, {-0.5f, 0.0f}, {1.7f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    auto& source = Source();
    for (const Case& c : cases) {
        source.SetVolume(c.set);
        EXPECT_EQ(source.Volume(), c.expected) << "set " << c.set;
        // The public field has to hold the clamped value too, so code reading it directly agrees
        // with Volume().
        EXPECT_EQ(source.volume, c.expected);
    }
}

TEST_F(AudioComponentTest, DeactivationStopsAndTakesTheSourceOutOfTheMixer) {
    auto& audio = eng::AudioService::Of(world);
    auto& source = Source();
    // A source joins the mixer when its component goes live, not when it first plays.
    EXPECT_EQ(audio.Mixer().SourceCount(), 1);
    source.Play();
    // Both effects are expected at once, with no frame run in between.
    speaker.SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(audio.Mixer().SourceCount(), 0);

    eng::LogCapture log;
    // The warning is expected, so it is kept off stderr while the capture still records it. The
    // echo switch is global and has to be turned back on for whatever runs next.
    eng::Log::SetEchoToStderr(false);
    // Playing on an inactive object is refused with a warning that names the object.
    source.Play();
    eng::Log::SetEchoToStderr(true);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(log.HasWarningContaining("speaker"));

    // The object is made active again first, so that destroying it is tried on a live source and
    // not on one that deactivation has already taken out.
    speaker.SetActive(true);
    world.Destroy(speaker);
    Frames(1);
    EXPECT_EQ(audio.Mixer().SourceCount(), 0);
}

TEST_F(AudioComponentTest, SlowMotionLowersTheWorldsSoundsButNotTheOthers) {
    auto& inWorld = Source();
    eng::Object& panel = world.CreateObject("panel");
    auto* ui = panel.AddComponent<AudioSourceComponent>();
    ui->SetClip(&beep);
    ui->SetFollowTimeScale(false);
    eng::Time::SetTimeScale(0.2f);
    inWorld.Play();
    ui->Play();
    Frames(5);
    // The pitch is not the time scale itself: it stays at 0.5 or above even for a paused world,
    // and is exactly 1 at normal speed. After 0.25 s at scale 0.2 the world's sound has therefore
    // moved less than 0.2 s, while the panel's has moved the full 0.25 s.
    float pitch = eng::AudioService::TimePitchFor(0.2f);
    EXPECT_LT(pitch, 0.8f);
    EXPECT_NEAR(ui->Source().Time(), 0.25f, 1e-4f);
    EXPECT_NEAR(inWorld.Source().Time(), 0.25f * pitch, 1e-3f);
    EXPECT_EQ(eng::AudioService::TimePitchFor(1.0f), 1.0f);
    EXPECT_GE(eng::AudioService::TimePitchFor(0.0f), 0.5f) << "a paused world still sounds like itself";
}

// Sounds played by name from a content folder, with the events they raise.
class AudioByNameTest : public fx_test::FxFixture {
protected:
    fx_test::ContentFolder folder;
    std::vector<nlohmann::json> events;
    eng::AudioService* audio = nullptr;

    // The files are written before the service is pointed at the folder, so their names are there
    // whenever it reads it. The writer then collects each event line as parsed JSON; a line that
    // is not valid JSON throws and fails the test.
    void SetUp() override {
        for (const char* name : {"blip", "tune_a", "tune_b"})
            folder.Write(std::string("sounds/") + name + ".json",
                         R"({"length": 0.2, "layers": [{"wave": "sine"}]})");
        audio = &eng::AudioService::Of(world);
        audio->UseClipsFrom(folder.root / "sounds");
        eng::EventStream::SetWriter(
            [this](std::string_view line) { events.push_back(nlohmann::json::parse(line)); });
    }
    // The writer is global and captures this fixture, so it must be taken off before the fixture
    // goes away.
    void TearDown() override { eng::EventStream::SetWriter({}); }
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        // The events are const here, and operator[] on const JSON needs the key to exist, so each
        // captured line must have an "event" field.
        for (auto& e : events)
            if (e["event"] == "sound") out.push_back(e["name"]);
        return out;
    }
};

TEST_F(AudioByNameTest, OneShotsTakeFreeVoicesAndEveryStartIsAnEvent) {
    // All twenty start within one frame, so they overlap completely. Each must still raise its own
    // event.
    for (int i = 0; i < 20; ++i) audio->PlayOneShot("blip");
    EXPECT_EQ(Sounds().size(), 20u);
    EXPECT_EQ(Sounds().front(), "blip");
    Frames(1);
    float out[2 * 64];
    audio->Mixer().Mix(out, 64);
    // However many voices add up, the mixed sample has to stay within the limiter's bound.
    EXPECT_LE(std::abs(out[0]), eng::AudioMixer::kLimit);

    eng::LogCapture log;
    eng::Log::SetEchoToStderr(false);
    audio->PlayOneShot("nothing_like_it");
    eng::Log::SetEchoToStderr(true);
    EXPECT_TRUE(log.HasWarningContaining("nothing_like_it"));
    // An unknown name warns and raises no event: the count stays at 20.
    EXPECT_EQ(Sounds().size(), 20u);
}

// Headless, nobody hears the mix, so nothing is synthesised for it; once a device listens, every
// clip is made in the background.
TEST_F(AudioByNameTest, NothingIsSynthesisedUntilADeviceListens) {
    audio->PlayOneShot("blip");
    audio->PlayMusic("tune_a", 0.4f);
    // 1.5 s is far beyond the 0.2 s clips, so playing them to their end has not caused them to be
    // made either.
    Frames(30);
    // Time enough for a background maker, were there one, to make these short clips.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const char* names[] = {"blip", "tune_a", "tune_b"};
    // FindClip knows a clip by name before its samples exist, and looking it up does not make
    // them.
    for (const char* name : names) EXPECT_FALSE(audio->FindClip(name)->IsReady()) << name;

    audio->SetDevicePulling(true);
    // tune_b was never played, yet it must become ready too: a listening device sets off every
    // clip, not just those in use.
    auto allMade = [&] {
        return std::all_of(std::begin(names), std::end(names),
                           [&](const char* name) { return audio->FindClip(name)->IsReady(); });
    };
    // The deadline only bounds a failing run; normally the loop leaves as soon as all three are
    // ready. The steady clock is not disturbed by changes to the system time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!allMade() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(allMade());
    audio->SetDevicePulling(false);
}

TEST_F(AudioByNameTest, MusicCrossFadesAndTheSameTuneGoesOn) {
    audio->PlayMusic("tune_a", 0.4f);
    EXPECT_EQ(audio->CurrentMusic(), "tune_a");
    Frames(30);  // 1.5 s: faded in
    audio->PlayMusic("tune_a", 0.4f);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"tune_a"})) << "asking again does not restart it";
    audio->PlayMusic("tune_b", 0.3f);
    EXPECT_EQ(audio->CurrentMusic(), "tune_b");
    Frames(30);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"tune_a", "tune_b"}));
    // Only tune_b is heard now, on the music bus (made first: a device's mix skips a clip still being
    // made).
    audio->FindClip("tune_b")->Prepare();
    audio->SetDevicePulling(true);
    float out[2 * 256];
    audio->Mixer().Mix(out, 256);
    float loud = 0;
    // The peak of the block is taken because a sine passes through zero, so a single sample could
    // be silent by chance.
    for (float v : out) loud = std::max(loud, std::abs(v));
    EXPECT_GT(loud, 0.05f);
    audio->Mixer().SetBusMuted(eng::AudioBus::Music, true);
    audio->Mixer().Mix(out, 256);
    // The first block after muting may still carry the fade to silence. The second must be silent
    // from its very first sample.
    audio->Mixer().Mix(out, 256);
    EXPECT_EQ(out[0], 0.0f);
    audio->PlayMusic("", 0);
    EXPECT_EQ(audio->CurrentMusic(), "");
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

    // A clip that cannot be found costs a warning and leaves the source without a clip; the
    // component itself is still created.
    EXPECT_TRUE(log.HasWarningContaining("nope"));
    EXPECT_EQ(source("c")->Clip(), nullptr);
    ASSERT_NE(source("a")->Clip(), nullptr);
    EXPECT_EQ(source("a")->Clip()->Name(), "blip");
    EXPECT_EQ(source("a")->Volume(), 1.0f);
    // "a" says nothing about playOnStart and plays on loading; "b" turns it off and stays quiet,
    // though its loop flag has reached the underlying source.
    EXPECT_TRUE(source("a")->IsPlaying());
    EXPECT_FALSE(source("b")->IsPlaying());
    EXPECT_TRUE(source("b")->Source().Loop());
    // Two frames of 0.05 s are the whole 0.1 s clip.
    for (int i = 0; i < 2; ++i) world.Frame(kFrame);
    EXPECT_FALSE(source("a")->IsPlaying());
}

}  // namespace

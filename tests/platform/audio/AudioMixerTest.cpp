/*
 * Plays short clips of known samples through AudioMixer and checks the output, source times and
 * playing states against values worked out by hand. Most tests follow one path: give a source a
 * clip, add it to the mixer, play it, mix a block of frames, then read single frames of the
 * buffer. Volumes and mutes glide across a mix, so a changed gain is read at the end of a block or
 * in a later one. The last two tests guard what an audio thread relies on: mixing without
 * allocating, and sources that may go while a mix runs.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "tests/support/AllocationCounter.h"

namespace {
// Raised only around the code under test, so allocations by the setup and the test framework are
// not counted. Both are atomic because a test here also runs a second thread.
std::atomic<bool> countAllocations{false};
std::atomic<int> allocations{0};
}  // namespace

TARVO_COUNT_ALLOCATIONS(if (countAllocations)++ allocations)

namespace eng {
namespace {

// Every sample is the same, so an output frame shows the gain directly, whatever position the
// source has reached.
AudioClip Constant(float value, int samples) {
    return AudioClip("dc", std::vector<float>(size_t(samples), value));
}

// A mixer with a buffer to mix into; Frame(i) is the left/right pair of frame i.
struct MixerFixture : ::testing::Test {
    AudioMixer mixer;
    std::vector<float> buffer;

    // The buffer holds interleaved stereo, so it needs two floats a frame. Each call refills it,
    // so Left and Right see only the latest mix.
    void Mix(int frames) {
        buffer.assign(size_t(2 * frames), -9.0f);  // Mix must overwrite, not add to, the buffer
        mixer.Mix(buffer.data(), frames);
    }
    float Left(int frame) const { return buffer[size_t(2 * frame)]; }
    float Right(int frame) const { return buffer[size_t(2 * frame + 1)]; }
};

TEST(AudioSourceValues, VolumeAndPitchStayInRange) {
    struct Case {
        float set;
        float volume;
    };
    AudioSource source;
    // NAN must become 0: comparisons with it are false, so a plain clamp would let it through. The
    // 1 after it shows that the source takes normal values again.
    for (Case c : {Case{5, 1}, Case{-1, 0}, Case{0.25f, 0.25f}, Case{NAN, 0}, Case{1, 1}}) {
        source.SetVolume(c.set);
        EXPECT_EQ(source.Volume(), c.volume) << "set " << c.set;
    }
    source.SetPitch(0);
    EXPECT_EQ(source.Pitch(), AudioSource::kMinPitch);
    source.SetPitch(100);
    EXPECT_EQ(source.Pitch(), AudioSource::kMaxPitch);
}

TEST_F(MixerFixture, EmptyMixIsSilence) {
    Mix(64);
    for (float s : buffer) EXPECT_EQ(s, 0.0f);
}

TEST_F(MixerFixture, ForADeviceAClipNotYetMadeWaitsSilentAtItsStart) {
    mixer.SetUnmadeClips(AudioMixer::UnmadeClips::WaitSilent);
    std::atomic<bool> release{false};
    // The maker spins until release is set, which happens only after the first Mix. A mixer that
    // waited for it would hang this test rather than fail it.
    AudioClip clip("late", AudioClip::Maker([&] {
                       while (!release) std::this_thread::yield();
                       return std::vector<float>(100, 0.5f);
                   }));
    AudioSource source;
    source.SetClip(&clip);
    mixer.Add(&source);
    source.Play();
    Mix(64);  // a device's thread must not wait for the maker
    for (float s : buffer) EXPECT_EQ(s, 0.0f);
    EXPECT_TRUE(source.IsPlaying()) << "it has not ended, it has not begun";
    release = true;
    // Must follow the release, since Prepare returns with the clip made and the maker cannot
    // finish before.
    clip.Prepare();
    Mix(64);
    EXPECT_FLOAT_EQ(Left(0), 0.5f) << "played from its first sample once made";
    mixer.Remove(&source);
}

TEST_F(MixerFixture, AMixNobodyHearsTimesAnUnmadeClipByItsKnownLength) {
    mixer.SetUnmadeClips(AudioMixer::UnmadeClips::AdvanceSilent);
    // Fails the test if the maker ever runs. The arguments after it give what is known beforehand:
    // the clip does not loop and has 100 samples.
    AudioClip clip("never", AudioClip::Maker([]() -> std::vector<float> {
                       ADD_FAILURE() << "made";
                       return {};
                   }),
                   false, 100);
    AudioSource source;
    source.SetClip(&clip);
    mixer.Add(&source);
    source.Play();
    Mix(64);
    EXPECT_TRUE(source.IsPlaying());
    // 64 + 64 = 128 frames pass the 100 samples, so the source ends within this second mix.
    Mix(64);
    EXPECT_FALSE(source.IsPlaying()) << "ended after its 100 samples, as the made clip would";
    EXPECT_FALSE(clip.IsReady());
    mixer.Remove(&source);
}

// A headless world advances its sources instead of mixing them: they must end and wrap exactly
// when a heard mix would end and wrap them.
TEST(AudioMixerAdvance, MovesSourcesOnAsAMixWouldWithoutMakingASample) {
    struct Case {
        bool loop;
        float pitch;
    };
    AudioClip made = Constant(0.5f, 100);
    // Over four chunks of 64 frames, the first case ends in the second chunk and the last, at 32
    // samples a chunk, in the fourth. The loop at pitch 1.5 moves 96 samples a chunk and stands at
    // 96, 92, 88, then 84, so it wraps at uneven places.
    for (Case c : {Case{false, 1}, Case{true, 1}, Case{true, 1.5f}, Case{false, 0.5f}}) {
        AudioMixer heard, unheard;
        AudioSource a, b;
        for (AudioSource* s : {&a, &b}) {
            s->SetClip(&made);
            s->SetLoop(c.loop);
            s->SetPitch(c.pitch);
        }
        heard.Add(&a);
        unheard.Add(&b);
        a.Play();
        b.Play();
        std::vector<float> buffer(2 * 64);
        for (int chunk = 0; chunk < 4; ++chunk) {
            heard.Mix(buffer.data(), 64);
            unheard.Advance(64);
            // Compared after each chunk, so an end or a wrap in the wrong chunk shows even if the
            // final states agree.
            EXPECT_EQ(b.IsPlaying(), a.IsPlaying()) << "loop " << c.loop << " pitch " << c.pitch;
            EXPECT_NEAR(b.Time(), a.Time(), 1e-6f) << "loop " << c.loop << " pitch " << c.pitch;
        }
        heard.Remove(&a);
        unheard.Remove(&b);
    }
    // Whatever the mode, nothing is made for a mix nobody hears.
    AudioClip unmade("never", AudioClip::Maker([]() -> std::vector<float> {
                         ADD_FAILURE() << "made";
                         return {};
                     }),
                     false, 100);
    // Left in its default mode for unmade clips: Advance must not run the maker in that mode
    // either.
    AudioMixer mixer;
    AudioSource source;
    source.SetClip(&unmade);
    mixer.Add(&source);
    source.Play();
    mixer.Advance(64);
    EXPECT_TRUE(source.IsPlaying());
    mixer.Advance(64);
    EXPECT_FALSE(source.IsPlaying());
    mixer.Remove(&source);
}

TEST_F(MixerFixture, TwoSourcesSumWithTheirVolumesOnBothChannels) {
    AudioClip a = Constant(0.2f, 1000), b = Constant(0.3f, 1000);
    AudioSource sa, sb;
    sa.SetClip(&a);
    sb.SetClip(&b);
    // Set before the first mix, so it must apply at once. A glide from 1 to 0.5 would still be
    // near 0.75 at frame 50 and give about 0.425 instead of 0.35.
    sb.SetVolume(0.5f);
    mixer.Add(&sa);
    mixer.Add(&sb);
    sa.Play();
    sb.Play();
    Mix(100);
    EXPECT_NEAR(Left(50), 0.2f + 0.15f, 1e-6f);
    EXPECT_NEAR(Right(50), 0.2f + 0.15f, 1e-6f);
    sb.Stop();
    Mix(100);
    EXPECT_NEAR(Left(50), 0.2f, 1e-6f);
}

TEST_F(MixerFixture, OnceStopsAtItsEndAndLoopGoesOn) {
    AudioClip clip = Constant(0.5f, 100);
    for (bool loop : {false, true}) {
        AudioSource source;
        source.SetClip(&clip);
        source.SetLoop(loop);
        mixer.Add(&source);
        source.Play();
        // 150 frames of a 100-sample clip: frame 99 is its last sample, and frame 120 is either
        // sample 20 of the second round or silence.
        Mix(150);
        EXPECT_NEAR(Left(99), 0.5f, 1e-6f);
        EXPECT_NEAR(Left(120), loop ? 0.5f : 0.0f, 1e-6f) << "loop " << loop;
        EXPECT_EQ(source.IsPlaying(), loop);
        // The loop has wrapped to sample 50. The finished source stays at the clip's end, 100
        // samples, and does not go back to 0.
        EXPECT_NEAR(source.Time(), loop ? 50.0f / kAudioSampleRate : 100.0f / kAudioSampleRate, 1e-6f);
        mixer.Remove(&source);
    }
}

TEST_F(MixerFixture, PlayRestartsFromTheStartAndAfterTheEnd) {
    // Each sample has its own value, so an output frame tells which position was played.
    std::vector<float> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[size_t(i)] = float(i) / 200.0f;
    AudioClip clip("ramp", ramp);
    AudioSource source;
    source.SetClip(&clip);
    mixer.Add(&source);
    source.Play();
    Mix(60);
    source.Play();  // while playing: from the start again
    Mix(10);
    // The restart gives ramp[5] = 0.025; playing on from frame 60 would give ramp[65] = 0.325.
    EXPECT_NEAR(Left(5), ramp[5], 1e-6f);
    Mix(200);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();  // after the end
    EXPECT_TRUE(source.IsPlaying());
    // Play itself moves the time back, before any mix has run.
    EXPECT_EQ(source.Time(), 0);
    Mix(10);
    EXPECT_NEAR(Left(3), ramp[3], 1e-6f);
}

TEST_F(MixerFixture, PitchChangesTheRate) {
    AudioClip clip = Constant(0.5f, 100);
    AudioSource source;
    source.SetClip(&clip);
    source.SetPitch(2);
    mixer.Add(&source);
    source.Play();
    Mix(80);
    // At pitch 2 the 100 samples last 50 frames, so frame 49 still reads sample 98 and frame 51 is
    // past the end. Frame 50, right on the edge, is left unchecked.
    EXPECT_NEAR(Left(49), 0.5f, 1e-6f);
    EXPECT_EQ(Left(51), 0.0f);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(MixerFixture, MuteAndMasterVolumeScaleEverythingAndPlaybackGoesOn) {
    AudioClip clip = Constant(0.4f, 300);
    AudioSource source;
    source.SetClip(&clip);
    mixer.Add(&source);
    source.Play();
    mixer.SetMasterVolume(0.5f);
    Mix(100);
    EXPECT_NEAR(Left(99), 0.2f, 1e-6f);
    mixer.SetMuted(true);
    Mix(100);
    // Read at the last frame because the mute glides down across this mix.
    EXPECT_NEAR(Left(99), 0.0f, 1e-6f);
    EXPECT_TRUE(source.IsPlaying());
    // 100 + 100 + 150 = 350 frames pass the 300 samples only if the muted mixes move the source
    // on.
    Mix(150);
    EXPECT_FALSE(source.IsPlaying()) << "a muted once source still reaches its end";
    mixer.SetMasterVolume(3);
    EXPECT_EQ(mixer.MasterVolume(), 1.0f);
}

TEST_F(MixerFixture, VolumeChangesGlideAcrossOneMix) {
    AudioClip clip = Constant(1.0f, 10000);
    AudioSource source;
    source.SetClip(&clip);
    source.SetLoop(true);
    source.SetVolume(0);
    mixer.Add(&source);
    source.Play();
    // Settles the gain at 0, so the change below has a known start. It then climbs to 0.5 over 100
    // frames and is near 0.25 halfway, at frame 49.
    Mix(100);
    source.SetVolume(0.5f);
    Mix(100);
    EXPECT_LT(Left(0), 0.05f);
    EXPECT_NEAR(Left(49), 0.25f, 0.01f);
    EXPECT_NEAR(Left(99), 0.5f, 1e-5f);
}

TEST_F(MixerFixture, LoudSumsAreLimitedNotClippedAndTheGainComesBack) {
    struct Case {
        float sample;  // of each of the four sources
        float expected;
    };
    // Quiet sums pass unchanged; loud ones are turned down to the limit, never past it.
    for (Case c : {Case{0.1f, 0.4f}, Case{0.25f, AudioMixer::kLimit}, Case{-0.25f, -AudioMixer::kLimit},
                   Case{2, AudioMixer::kLimit}}) {
        // A new mixer for each case, because a gain lowered by a loud case would carry over into
        // the next one.
        AudioMixer fresh;
        AudioClip clip = Constant(c.sample, 1000);
        AudioSource sources[4];
        for (auto& s : sources) {
            s.SetClip(&clip);
            fresh.Add(&s);
            s.Play();
        }
        buffer.assign(200, 0);
        fresh.Mix(buffer.data(), 100);
        // Checks from the very first frame: the limiter may not let a loud start overshoot while
        // it reacts.
        for (int f = 0; f < 100; ++f) ASSERT_LE(std::abs(Left(f)), AudioMixer::kLimit + 1e-6f) << c.sample;
        EXPECT_NEAR(Left(50), c.expected, 1e-5f) << c.sample;
        for (auto& s : sources) fresh.Remove(&s);
    }

    // After the loud part the gain creeps back: most of the way in a release time.
    AudioClip loud = Constant(1.0f, kAudioSampleRate / 10), quiet = Constant(0.5f, kAudioSampleRate);
    AudioSource a, b;
    a.SetClip(&loud);
    b.SetClip(&quiet);
    mixer.Add(&a);
    mixer.Add(&b);
    a.Play();
    b.Play();
    Mix(kAudioSampleRate / 10);
    // Both clips sum to 1.5, so the gain has to settle at the limit divided by 1.5.
    EXPECT_NEAR(mixer.LimiterGain(), AudioMixer::kLimit / 1.5f, 1e-3f);
    Mix(int(kAudioSampleRate * AudioMixer::kLimiterRelease * 3));
    EXPECT_GT(mixer.LimiterGain(), 0.94f);
    EXPECT_NEAR(Left(int(buffer.size() / 2) - 1), 0.5f * mixer.LimiterGain(), 1e-4f);
}

TEST_F(MixerFixture, AMutedBusIsSilentAndTheTimePitchSlowsOnlyTheWorldsSounds) {
    AudioClip clip = Constant(0.2f, kAudioSampleRate);
    AudioSource effect, music, world;
    for (AudioSource* s : {&effect, &music, &world}) {
        s->SetClip(&clip);
        mixer.Add(s);
        s->Play();
    }
    music.SetBus(AudioBus::Music);
    world.SetFollowTimeScale(true);
    mixer.SetTimePitch(0.5f);
    mixer.SetBusMuted(AudioBus::Music, true);
    Mix(4800);
    Mix(4800);  // the first mix glides the muted bus down
    // The effect and the world sound give 0.2 each; the muted music adds nothing. Two mixes of
    // 4800 frames are 0.2 s, of which the world's source moves half.
    EXPECT_NEAR(Left(10), 0.4f, 1e-5f);
    EXPECT_NEAR(effect.Time(), 0.2f, 1e-4f);
    EXPECT_NEAR(music.Time(), 0.2f, 1e-4f) << "a muted bus goes on advancing";
    EXPECT_NEAR(world.Time(), 0.1f, 1e-4f);
    mixer.SetBusMuted(AudioBus::Music, false);
    mixer.SetBusMuted(AudioBus::Effects, true);
    Mix(4800);
    Mix(4800);
    // Only the music is left, so the world's sound is on the effects bus too. The four mixes take
    // 0.4 s of a one-second clip, so no source has ended by itself.
    EXPECT_NEAR(Left(10), 0.2f, 1e-5f);
}

TEST_F(MixerFixture, SourcesAreAddedOnceAndAFullMixerRefuses) {
    AudioMixer small(2);
    AudioSource a, b, c;
    EXPECT_TRUE(small.Add(&a));
    // Adding a source again succeeds but takes no second slot; otherwise b would find this mixer
    // of two full.
    EXPECT_TRUE(small.Add(&a));
    EXPECT_TRUE(small.Add(&b));
    LogCapture log;
    EXPECT_FALSE(small.Add(&c));
    EXPECT_TRUE(log.HasWarningContaining("full"));
    small.Remove(&a);
    EXPECT_TRUE(small.Add(&c));
    EXPECT_EQ(small.SourceCount(), 2);
}

TEST_F(MixerFixture, MixAllocatesNothing) {
    AudioClip clip = Constant(0.1f, 500);
    AudioSource sources[8];
    for (auto& s : sources) {
        s.SetClip(&clip);
        mixer.Add(&s);
    }
    // Sized before counting starts: 512 floats are the 256 stereo frames of each mix.
    buffer.assign(512, 0.0f);
    allocations = 0;
    countAllocations = true;
    for (int i = 0; i < 100; ++i) {
        // Play and SetVolume fall inside the counted stretch, so they may not allocate either. The
        // 500-sample clips end in their second mix, so the loop covers starts, ends and glides.
        sources[i % 8].Play();
        sources[(i + 3) % 8].SetVolume(float(i % 10) / 10);
        mixer.Mix(buffer.data(), 256);
    }
    countAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
}

// The game thread creates, plays and destroys sources while an audio thread mixes; a source removed
// and destroyed under a running Mix would be read after its end (and crash or trip a sanitizer).
TEST(AudioMixerThreads, SourcesComeAndGoWhileMixing) {
    AudioMixer mixer(16);
    AudioClip clip = Constant(0.01f, 200);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> out(2 * 64);
        while (!done) mixer.Mix(out.data(), 64);
    });
    // Do not leave this loop early, for instance with an ASSERT: destroying a thread that was not
    // joined ends the whole program.
    for (int round = 0; round < 2000; ++round) {
        auto source = std::make_unique<AudioSource>();
        source->SetClip(&clip);
        source->SetLoop(round % 2 == 0);
        mixer.Add(source.get());
        source->Play();
        source->SetVolume(0.5f);
        // The source is destroyed at the end of this round, so Remove may return only when no
        // running mix can still read it.
        mixer.Remove(source.get());
    }
    done = true;
    // Joined before the mixer and the clip go out of scope, since the thread uses both to its last
    // mix.
    audio.join();
    EXPECT_EQ(mixer.SourceCount(), 0);
}

}  // namespace
}  // namespace eng

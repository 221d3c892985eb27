// The loudest moment of a fight, with the shipped sounds at the volumes the game plays them: the
// mix must stay under the limit without flattening into a clipped square.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

struct Voice {
    const char* clip;
    float volume;
    float start;  // seconds into the moment
    AudioBus bus = AudioBus::Effects;
    bool loop = false;
};

const AudioClipLibrary& ShippedSounds() {
    // The library owns the thread that makes its clips, so it stays where it was made.
    static const AudioClipLibrary* library = [] {
        auto* l = new AudioClipLibrary;
        l->LoadFolder(std::filesystem::path(TARVO_SOURCE_DIR) / "content" / "sounds");
        return l;
    }();
    return *library;
}

// Mixes the voices for `seconds` in 10 ms chunks, starting each at its time; returns the output.
std::vector<float> MixMoment(AudioMixer& mixer, const std::vector<Voice>& voices, float seconds) {
    std::vector<AudioSource> sources(voices.size());
    for (size_t i = 0; i < voices.size(); ++i) {
        const AudioClip* clip = ShippedSounds().Get(voices[i].clip);
        EXPECT_NE(clip, nullptr) << voices[i].clip;
        sources[i].SetClip(clip);
        sources[i].SetVolume(voices[i].volume);
        sources[i].SetBus(voices[i].bus);
        sources[i].SetLoop(voices[i].loop);
        mixer.Add(&sources[i]);
    }
    constexpr int kChunk = kAudioSampleRate / 100;
    int chunks = int(seconds * 100);
    std::vector<float> out(size_t(2 * kChunk * chunks));
    std::vector<bool> started(voices.size());
    for (int c = 0; c < chunks; ++c) {
        for (size_t i = 0; i < voices.size(); ++i)
            if (!started[i] && voices[i].start <= c * 0.01f + 1e-6f) {
                sources[i].Play();
                started[i] = true;
            }
        mixer.Mix(out.data() + size_t(2 * kChunk * c), kChunk);
    }
    for (AudioSource& s : sources) mixer.Remove(&s);
    return out;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(LoudestFightMoment, TheSumStaysUnderTheLimitWithoutClipping) {
    // A chain of two barrels in the middle of a volley: the player's taps, an enemy's shot, bodies
    // hit, glass, the chair and the play music, the way the game plays them.
    std::vector<Voice> voices = {
        {"music_play", 0.35f, 0, AudioBus::Music, true},
        {"chair_roll", 0.5f, 0, AudioBus::Effects, true},
        {"shot", 0.7f, 0.00f},
        {"shot2", 0.7f, 0.05f},
        {"shot3", 0.7f, 0.10f},
        {"enemy_shot", 0.9f, 0.10f},
        {"body_hit", 0.8f, 0.12f},
        {"explosion", 0.9f, 0.12f},
        {"explosion", 0.9f, 0.15f},
        {"glass_break", 0.8f, 0.15f},
        {"body_hit", 0.8f, 0.16f},
        {"shot", 0.7f, 0.18f},
        {"body_hit", 0.8f, 0.20f},
    };
    AudioMixer mixer;
    std::vector<float> out = MixMoment(mixer, voices, 1.5f);

    EXPECT_LE(Peak(out), AudioMixer::kLimit + 1e-6f);
    EXPECT_GT(Peak(out), 0.5f) << "the moment is loud";
    // Clipping shows as long runs of samples stuck at the top (a clipped sum of this moment stays
    // there for hundreds); the limiter touches it only at the crest of a rising wave.
    int atLimit = 0, longestRun = 0, run = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        bool top = std::abs(out[i]) >= AudioMixer::kLimit - 1e-4f;
        atLimit += top;
        run = top ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    EXPECT_LE(longestRun, 8) << "at most 0.17 ms flat";
    EXPECT_LT(atLimit, int(out.size() / 2 / 1000)) << "fewer than one sample in a thousand at the limit";
}

TEST(LoudestFightMoment, OneShotAloneIsNotTouched) {
    AudioMixer limited;
    std::vector<float> out = MixMoment(limited, {{"shot", 0.7f, 0}}, 0.5f);
    const AudioClip* shot = ShippedSounds().Get("shot");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(limited.LimiterGain(), 1.0f);
    for (int i = 0; i < 1000; ++i) ASSERT_NEAR(out[size_t(2 * i)], shot->Samples()[size_t(i)] * 0.7f, 1e-6f);
}

}  // namespace
}  // namespace eng

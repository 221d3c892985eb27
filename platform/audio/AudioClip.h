#pragma once
// A sound clip: mono float samples at the engine's one rate, made once at load and never changed, so
// the audio thread may read it while the game plays it.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace eng {

constexpr int kAudioSampleRate = 48000;  // samples per second of every clip and of the mixer

class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, std::vector<float> samples, bool loop = false)
        : name(std::move(name)), samples(std::move(samples)), loop(loop) {}

    const std::string& Name() const { return name; }
    std::span<const float> Samples() const { return samples; }
    int SampleCount() const { return int(samples.size()); }
    float Length() const { return float(samples.size()) / float(kAudioSampleRate); }  // seconds
    // Made to repeat without a seam; sources that play it usually loop.
    bool IsLoop() const { return loop; }

private:
    std::string name;
    std::vector<float> samples;
    bool loop = false;
};

// Writes 16-bit mono PCM for listening to a clip outside the game. False when the file cannot be written.
bool WriteWav(const AudioClip& clip, const std::filesystem::path& file);

}  // namespace eng

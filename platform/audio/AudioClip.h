#pragma once
// A sound clip: mono float samples at the engine's one rate, made once (at load, or on first use for
// a synthesised one) and never changed after, so the audio thread may read it while the game plays it.

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace eng {

constexpr int kAudioSampleRate = 48000;  // samples per second of every clip and of the mixer

class AudioClip {
public:
    using Maker = std::function<std::vector<float>()>;

    AudioClip() { ready.store(true); }
    AudioClip(std::string name, std::vector<float> samples, bool loop = false)
        : name(std::move(name)), samples(std::move(samples)), loop(loop) {
        count.store(static_cast<int>(this->samples.size()));
        ready.store(true);
    }
    // A clip made on first use, from any thread, or ahead of it by Prepare() (a loader's thread).
    // Until then it costs nothing but its recipe. `sampleCount` is how many samples it will have, known
    // before they are made (-1: unknown, found by making them).
    AudioClip(std::string name, Maker make, bool loop = false, int sampleCount = -1)
        : name(std::move(name)), make(std::move(make)), loop(loop), count(sampleCount) {}
    // Moves are for building, before the clip is shared with other threads.
    AudioClip(AudioClip&& other) noexcept;
    AudioClip& operator=(AudioClip&& other) noexcept;

    const std::string& Name() const { return name; }
    std::span<const float> Samples() const {
        Prepare();
        return samples;
    }
    // Without making the samples when the count is known ahead.
    int SampleCount() const {
        if (count.load(std::memory_order_acquire) < 0) Prepare();
        return count.load(std::memory_order_acquire);
    }
    float Length() const { return float(SampleCount()) / float(kAudioSampleRate); }  // seconds
    // Made to repeat without a seam; sources that play it usually loop.
    bool IsLoop() const { return loop; }
    // Makes the samples now if they are not made yet; a second caller waits for the first.
    void Prepare() const {
        if (!ready.load(std::memory_order_acquire)) MakeNow();
    }
    bool IsReady() const { return ready.load(std::memory_order_acquire); }
    // The samples, taken out of a clip that is going away.
    std::vector<float> ReleaseSamples() && {
        Prepare();
        return std::move(samples);
    }

private:
    void MakeNow() const;

    std::string name;
    mutable std::vector<float> samples;
    mutable Maker make;
    mutable std::mutex making;
    mutable std::atomic<bool> ready{false};
    bool loop = false;
    mutable std::atomic<int> count{-1};  // found by making the clip when not told ahead
};

// Writes 16-bit mono PCM for listening to a clip outside the game. False when the file cannot be written.
bool WriteWav(const AudioClip& clip, const std::filesystem::path& file);

}  // namespace eng

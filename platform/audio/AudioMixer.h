#pragma once
// Sums the playing sources into the stereo output. The game thread adds, removes and changes sources;
// the audio callback calls Mix. Mix never waits for the game thread and never allocates; Remove waits
// at most for the one Mix in progress, so a removed source may be destroyed as soon as it returns.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/AudioSource.h"

namespace eng {

class AudioMixer {
public:
    explicit AudioMixer(int capacity = 128);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Game thread. False (with a warning) when the mixer is full; adding a source twice is a no-op.
    bool Add(AudioSource* source);
    // Game thread. Unknown sources are ignored.
    void Remove(AudioSource* source);
    int SourceCount() const;
    int Capacity() const { return capacity; }

    // Master volume 0..1 (clamped) and mute apply to everything; muted sources still advance.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return masterVolume.load(std::memory_order_relaxed); }
    void SetMuted(bool on) { muted.store(on, std::memory_order_relaxed); }
    bool IsMuted() const { return muted.load(std::memory_order_relaxed); }

    // Audio thread: writes `frames` interleaved left/right samples at kAudioSampleRate, each within
    // -1..1 (loud sums are softly clipped). Volume changes glide over one call to avoid clicks.
    void Mix(float* interleavedStereo, int frames);

private:
    void MixSource(AudioSource& source, float* out, int frames, float master);

    int capacity;
    std::unique_ptr<std::atomic<AudioSource*>[]> slots;
    std::atomic<float> masterVolume{1};
    std::atomic<bool> muted{false};
    // Odd while a Mix runs; Remove waits for it to move on.
    std::atomic<std::uint32_t> mixEpoch{0};
};

}  // namespace eng

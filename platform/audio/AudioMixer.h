#pragma once
// Sums the playing sources into the stereo output, then a peak limiter keeps the sum at or under
// kLimit, so a loud moment (many shots, an explosion, glass, music) gets quieter instead of clipping. The
// game thread adds, removes and changes sources; the audio callback calls Mix. Mix never waits for the game
// thread and never allocates; Remove waits at most for the one Mix in progress, so a removed source may be
// destroyed as soon as it returns.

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
    // What a source does while its clip is still being synthesised: MakeFirst (the default) makes
    // it and plays it exactly; WaitSilent, for a device's audio thread that must never wait, stays
    // silent at the start until it is made; AdvanceSilent, for a mix nobody hears (headless), goes on
    // by the clip's known length without its samples, so a run times the same whatever the threads do.
    enum class UnmadeClips : std::uint8_t { MakeFirst, WaitSilent, AdvanceSilent };
    void SetUnmadeClips(UnmadeClips how) { unmade.store(how, std::memory_order_relaxed); }
    bool IsMuted() const { return muted.load(std::memory_order_relaxed); }
    // The player's settings: a muted bus is silent, its sources advance.
    void SetBusMuted(AudioBus bus, bool on) { busMuted[int(bus)].store(on, std::memory_order_relaxed); }
    bool IsBusMuted(AudioBus bus) const { return busMuted[int(bus)].load(std::memory_order_relaxed); }
    // Playback rate of the sources that follow the time scale (slow motion lowers it); kept within
    // AudioSource's pitch range.
    void SetTimePitch(float pitch);
    float TimePitch() const { return timePitch.load(std::memory_order_relaxed); }

    // The highest absolute sample the output ever reaches.
    static constexpr float kLimit = 0.8f;
    // Seconds the limiter takes to give back most of a gain cut.
    static constexpr float kLimiterRelease = 0.25f;
    // The limiter's gain as of the last mix: 1 when nothing was loud.
    float LimiterGain() const { return limiterGain; }

    // Audio thread: writes `frames` interleaved left/right samples at kAudioSampleRate, each within
    // -kLimit..kLimit. Volume changes glide over one call to avoid clicks.
    void Mix(float* interleavedStereo, int frames);
    // For a mix nobody hears (headless): moves every playing source on by `frames` as Mix would,
    // one-shots ending and loops wrapping, without making a sample.
    void Advance(int frames);

private:
    // Adds the source into `out`; with no `out`, only its time moves on.
    void MixSource(AudioSource& source, float* out, int frames, float master);

    int capacity;
    std::unique_ptr<std::atomic<AudioSource*>[]> slots;
    std::atomic<float> masterVolume{1};
    std::atomic<UnmadeClips> unmade{UnmadeClips::MakeFirst};
    std::atomic<bool> muted{false};
    std::atomic<bool> busMuted[2] = {false, false};
    std::atomic<float> timePitch{1};
    // Audio thread only.
    float limiterGain = 1;
    // Odd while a Mix runs; Remove waits for it to move on.
    std::atomic<std::uint32_t> mixEpoch{0};
};

}  // namespace eng

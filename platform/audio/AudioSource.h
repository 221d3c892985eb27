#pragma once
// A playing voice: a clip with volume, pitch and looping. The game thread sets and reads it; the
// mixer's audio thread reads the settings and advances the playback, each through atomics, so neither
// side waits. A source must be removed from its mixer before it is destroyed.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/AudioClip.h"

namespace eng {

// What a source belongs to, for the player's settings: sound effects (the world's and the UI's) or music.
enum class AudioBus : std::uint8_t { Effects, Music };

// What content authors about a source; the engine binds these to the object's source.
struct AudioSourceSettings {
    std::string clip;  // a sound of the clip library, by recipe name
    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate
    bool loop = false;
    bool playOnStart = true;
    AudioBus bus = AudioBus::Effects;
    bool followTimeScale = false;
};

class AudioSource {
public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Null plays silence. The clip must outlive its use (the clip library keeps them all).
    void SetClip(const AudioClip* clip) { this->clip.store(clip); }
    const AudioClip* Clip() const { return clip.load(); }

    // Kept within 0..1 on every set; not-a-number counts as 0.
    void SetVolume(float volume);
    float Volume() const { return volume.load(std::memory_order_relaxed); }
    // Playback rate: 2 is an octave up and twice as fast. Kept within kMinPitch..kMaxPitch.
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;
    void SetPitch(float pitch);
    float Pitch() const { return pitch.load(std::memory_order_relaxed); }
    void SetLoop(bool on) { loop.store(on, std::memory_order_relaxed); }
    bool Loop() const { return loop.load(std::memory_order_relaxed); }
    void SetBus(AudioBus bus) { this->bus.store(bus, std::memory_order_relaxed); }
    AudioBus Bus() const { return bus.load(std::memory_order_relaxed); }
    // A sound of the game world: the mixer's time pitch (slow motion plays it lower) applies to it.
    void SetFollowTimeScale(bool on) { followTimeScale.store(on, std::memory_order_relaxed); }
    bool FollowTimeScale() const { return followTimeScale.load(std::memory_order_relaxed); }
    // Read by the engine when the source's object starts; the source itself does not act on it.
    bool playOnStart = true;

    // Plays from the start of the clip, also when already playing.
    void Play();
    void Stop();
    // True from Play until Stop, or until the mixer reaches the end of a clip played once.
    bool IsPlaying() const { return (state.load() & 1) != 0; }
    // Seconds into the clip as of the last mix; 0 right after Play.
    float Time() const { return time.load(std::memory_order_relaxed); }

    void Apply(const AudioSourceSettings& settings, const AudioClip* resolvedClip);

private:
    friend class AudioMixer;

    std::atomic<const AudioClip*> clip{nullptr};
    std::atomic<float> volume{1};
    std::atomic<float> pitch{1};
    std::atomic<bool> loop{false};
    std::atomic<AudioBus> bus{AudioBus::Effects};
    std::atomic<bool> followTimeScale{false};
    // Play count << 1 | playing. A new Play changes the count, so the mixer restarts the clip and
    // never marks a freshly played source as finished.
    std::atomic<std::uint32_t> state{0};
    std::atomic<float> time{0};

    // Audio thread only.
    std::uint32_t mixedPlays = 0;
    double cursor = 0;  // samples into the clip
    float lastGain = 0;
};

}  // namespace eng

#pragma once
// The world's sound: the clip library, loaded once (per content folder and process) from the content's
// sounds/ folder on first use, and the mixer that plays the sources. Until an audio device pulls
// samples (the window backend calls SetDevicePulling(true) and then Mixer().Mix on its audio thread),
// the service moves the sources on by 48000 x real delta frames each frame in SystemPhase::LateSystems
// without making a sample, so sources advance on the real clock and one-shots end on time headless,
// and nothing is synthesised for nobody to hear. Main thread only, except Mixer().Mix.

#include <array>
#include <filesystem>
#include <string_view>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/World.h"

namespace eng {

class AudioService : public WorldService {
public:
    explicit AudioService(World& world);
    ~AudioService() override;

    static AudioService& Of(World& world) { return world.GetService<AudioService>(); }

    // The clips of the content's sounds/ folder: the world's content, else the current library, else
    // $TARVO_CONTENT. Loaded on the first call; later calls and other worlds share them.
    const AudioClipLibrary& Clips();
    // Starts reading the sound recipes of `folder` on a thread of its own, for the first service that
    // wants that folder's clips; its problems are logged when that service takes them.
    static void Preload(const std::filesystem::path& folder);
    // Uses the clips of `folder` from now on (loaded once per folder).
    void UseClipsFrom(const std::filesystem::path& folder);
    // The named clip, or null with a warning.
    const AudioClip* FindClip(std::string_view name);

    // Sources play only while added; a source must be removed before it is destroyed.
    bool Add(AudioSource* source) { return mixer.Add(source); }
    void Remove(AudioSource* source) { mixer.Remove(source); }
    AudioMixer& Mixer() { return mixer; }

    // On: a device pulls from Mixer() and the service stops mixing for itself; someone listens, so
    // the clips are synthesised in the background from then on.
    void SetDevicePulling(bool on);
    bool DevicePulling() const { return devicePulling; }
    // Master mute; sources go on advancing in silence.
    void SetMuted(bool on) { mixer.SetMuted(on); }
    bool IsMuted() const { return mixer.IsMuted(); }

    // A clip of the library on a free voice (the one played longest ago when all are busy). A sound
    // of the world (`followTimeScale`) is lowered by slow motion; a UI sound is not. An unknown clip
    // warns and plays nothing.
    void PlayOneShot(std::string_view clip, float volume = 1, bool followTimeScale = false);
    // Loops `clip` on the music bus, fading out what played before; the same clip again goes on.
    // An empty name fades the music out.
    void PlayMusic(std::string_view clip, float volume);
    std::string_view CurrentMusic() const;
    // Playback rate of the world's sounds at a time scale: 1 at normal speed, lower in slow motion.
    static float TimePitchFor(float timeScale);
    // The event of a sound that starts; callers need not check whether a stream is open.
    static void ReportSound(std::string_view clip);

private:
    void MixHeadless(float realDelta);
    void FadeMusic(float realDelta);
    void AddVoices();

    static constexpr int kVoices = 12;
    static constexpr float kMusicFade = 0.8f;  // real seconds of a cross-fade

    World& world;
    AudioMixer mixer;
    AudioClipLibrary* clips = nullptr;
    bool devicePulling = false;
    double owedFrames = 0;
    std::array<AudioSource, kVoices> voices;
    int nextVoice = 0;
    bool voicesAdded = false;
    struct MusicVoice {
        AudioSource source;
        float target = 0;  // volume it fades toward
    };
    std::array<MusicVoice, 2> music;
    int currentMusic = 0;  // the voice that plays or fades in
};

}  // namespace eng

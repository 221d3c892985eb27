#pragma once
// The world's sound: the clip library, loaded once (per content folder and process) from the content's
// sounds/ folder on first use, and the mixer that plays the sources. Until an audio device pulls
// samples (the window backend calls SetDevicePulling(true) and then Mixer().Mix on its audio thread),
// the service mixes and throws away 48000 x real delta frames each frame in SystemPhase::LateSystems,
// so sources advance on the real clock and one-shots end on time headless. Main thread only, except
// Mixer().Mix.

#include <filesystem>
#include <string_view>
#include <vector>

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
    // Uses the clips of `folder` from now on (loaded once per folder).
    void UseClipsFrom(const std::filesystem::path& folder);
    // The named clip, or null with a warning.
    const AudioClip* FindClip(std::string_view name);

    // Sources play only while added; a source must be removed before it is destroyed.
    bool Add(AudioSource* source) { return mixer.Add(source); }
    void Remove(AudioSource* source) { mixer.Remove(source); }
    AudioMixer& Mixer() { return mixer; }

    // On: a device pulls from Mixer() and the service stops mixing for itself.
    void SetDevicePulling(bool on) { devicePulling = on; }
    bool DevicePulling() const { return devicePulling; }
    // Master mute; sources go on advancing in silence.
    void SetMuted(bool on) { mixer.SetMuted(on); }
    bool IsMuted() const { return mixer.IsMuted(); }

private:
    void MixHeadless(float realDelta);

    World& world;
    AudioMixer mixer;
    const AudioClipLibrary* clips = nullptr;
    bool devicePulling = false;
    double owedFrames = 0;
    std::vector<float> scratch;
};

}  // namespace eng

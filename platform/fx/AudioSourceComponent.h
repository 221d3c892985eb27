#pragma once
// A sound on an object (content type "AudioSource"): a clip of the clip library by name, volume 0..1,
// pitch, loop, and whether it plays as soon as it becomes active and enabled. It is in the world's
// mixer while live; deactivating stops it. `bus` "Music" puts it under the music setting;
// `followTimeScale` (on by default: objects' sounds belong to the world) lets slow motion lower it.
// Each Play is an event "sound" with the clip's name.
//
//   {"type": "AudioSource", "id": "shot", "clip": "shot", "volume": 0.8, "playOnStart": false}

#include <string>
#include <string_view>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {

class AudioService;

template <>
struct EnumNames<AudioBus> {
    static constexpr const char* names[] = {"Effects", "Music"};
};

class AudioSourceComponent : public Component {
public:
    // Content settings, applied when the component is created; afterwards use the operations.
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnStart = true;
    AudioBus bus = AudioBus::Effects;
    bool followTimeScale = true;

    static void Describe(TypeBuilder<AudioSourceComponent>& t);

    // From the start of the clip, also when already playing. Needs the component live (warns if not).
    void Play();
    void Stop();
    bool IsPlaying() const { return source.IsPlaying(); }
    // A clip of the library by name (empty: none); an unknown name warns and clears the clip.
    void SetClip(std::string_view name);
    void SetClip(const AudioClip* newClip);
    const AudioClip* Clip() const { return source.Clip(); }
    // Kept within 0..1.
    void SetVolume(float newVolume);
    float Volume() const { return source.Volume(); }
    void SetLoop(bool on);
    void SetFollowTimeScale(bool on);
    const AudioSource& Source() const { return source; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioSource source;
    AudioService* service = nullptr;
    bool inMixer = false;
};

}  // namespace eng

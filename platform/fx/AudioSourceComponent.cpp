/*
 * Ties a component's content settings and lifecycle to the audio source it owns. OnCreate copies
 * the fields into the source, OnEnable puts it in the world's mixer, and OnDisable stops it and
 * takes it out again. inMixer records whether the mixer holds the source, and Play refuses to
 * start without it.
 */
#include "platform/fx/AudioSourceComponent.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioService.h"

namespace eng {

void AudioSourceComponent::Describe(TypeBuilder<AudioSourceComponent>& t) {
    t.Field("clip", &AudioSourceComponent::clip)
        .Field("volume", &AudioSourceComponent::volume)
        .Field("pitch", &AudioSourceComponent::pitch)
        .Field("loop", &AudioSourceComponent::loop)
        .Field("playOnStart", &AudioSourceComponent::playOnStart)
        .Field("bus", &AudioSourceComponent::bus)
        .Field("followTimeScale", &AudioSourceComponent::followTimeScale)
        .Method("Play", &AudioSourceComponent::Play)
        .Method("Stop", &AudioSourceComponent::Stop);
}

void AudioSourceComponent::OnCreate() {
    service = &AudioService::Of(GetWorld());
    const AudioClip* resolved = clip.empty() ? nullptr : service->FindClip(clip);
    source.Apply({clip, volume, pitch, loop, playOnStart, bus, followTimeScale}, resolved);
    // The source may have limited the volume, so the field takes back the value really in use, as
    // SetVolume does.
    volume = source.Volume();
}

void AudioSourceComponent::OnEnable() {
    inMixer = service->Add(&source);
    // Comes after Add because Play checks inMixer. This runs at every enable, so a source with
    // playOnStart starts again whenever it is reactivated.
    if (playOnStart && source.Clip()) Play();
}

void AudioSourceComponent::OnDisable() {
    source.Stop();
    // The mixer works with a pointer to a member of this component, so the source must be out
    // before the component goes.
    if (inMixer) service->Remove(&source);
    inMixer = false;
}

void AudioSourceComponent::OnDestroy() {
    // OnDisable has run by now; this covers a source added while never becoming live.
    if (inMixer) service->Remove(&source);
    inMixer = false;
}

void AudioSourceComponent::Play() {
    if (!inMixer) {
        Log::Warning("audio", "cannot play the sound of \"" + GetObject().Name() + "\": it is not active");
        return;
    }
    source.Play();
    if (const AudioClip* playing = source.Clip()) AudioService::ReportSound(playing->Name());
}

void AudioSourceComponent::Stop() {
    source.Stop();
}

void AudioSourceComponent::SetClip(std::string_view name) {
    clip = name;
    // A call may come before OnCreate has set the service. The name stored in the field is then
    // resolved again by OnCreate.
    if (!service) service = &AudioService::Of(GetWorld());
    source.SetClip(name.empty() ? nullptr : service->FindClip(name));
}

void AudioSourceComponent::SetClip(const AudioClip* newClip) {
    clip = newClip ? newClip->Name() : std::string();
    source.SetClip(newClip);
}

void AudioSourceComponent::SetVolume(float newVolume) {
    source.SetVolume(newVolume);
    volume = source.Volume();
}

void AudioSourceComponent::SetFollowTimeScale(bool on) {
    source.SetFollowTimeScale(on);
    followTimeScale = on;
}

void AudioSourceComponent::SetLoop(bool on) {
    source.SetLoop(on);
    loop = on;
}

}  // namespace eng

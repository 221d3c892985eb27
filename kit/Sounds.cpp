/*
 * Components that drive an audio source. AudioClipList and PlaySoundOnFXDeath look the source up
 * on their own object at creation, while PlaySound takes it from a required content field. A
 * random play without a source or clip only logs a warning; the particle follower asserts both its
 * neighbours instead, since it reads them each frame.
 */
#include "kit/Sounds.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/fx/ParticleSystemComponent.h"

namespace Tarvo {

void AudioClipList::Describe(eng::TypeBuilder<AudioClipList>& t) {
    t.Field("audioClips", &AudioClipList::audioClips).Method("PlayRandom", &AudioClipList::PlayRandom);
}

void AudioClipList::OnCreate() {
    audioSource = GetObject().GetComponent<eng::AudioSourceComponent>();
}

void AudioClipList::PlayRandom() {
    if (!audioSource || audioClips.empty()) {
        eng::Log::Warning("audio", "AudioClipList on " + GetObject().Name() + " has no source or no clip");
        return;
    }
    // Relies on Range leaving out its upper bound: three clips give the bounds 0 and 3, and
    // indexes 0 to 2.
    const std::string& clip =
        audioClips[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(audioClips.size())))];
    audioSource->SetClip(clip);
    audioSource->Play();
}

void PlaySound::Describe(eng::TypeBuilder<PlaySound>& t) {
    t.Field("audioSource", &PlaySound::audioSource).Required().Method("PlayNow", &PlaySound::PlayNow);
}

void PlaySound::PlayNow() {
    audioSource->Play();
}

void PlaySoundOnFXDeath::OnCreate() {
    audioSource = GetObject().GetComponent<eng::AudioSourceComponent>();
    ps = GetObject().GetComponent<eng::ParticleSystemComponent>();
    ENG_ASSERT(audioSource && ps, "PlaySoundOnFXDeath sits beside the sound and the particles it follows");
}

void PlaySoundOnFXDeath::OnUpdate() {
    int count = ps->ParticleCount();
    // Counts of 5, 3, 3 play once, at the fall to 3. Deaths matched by as many births within a
    // frame leave the count level and stay silent.
    if (count < particlesNumber) audioSource->Play();
    particlesNumber = count;
}

}  // namespace Tarvo

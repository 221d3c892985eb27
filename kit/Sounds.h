#pragma once
// Small sound components: a random clip from a list, a clip on demand, and a clip whenever particles
// of an effect die.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class AudioSourceComponent;
class ParticleSystemComponent;
}  // namespace eng

namespace Tarvo {

class AudioClipList : public eng::Component {
public:
    // One clip drawn uniformly from the list, set on the source and played.
    void PlayRandom();
    void OnCreate() override;
    static void Describe(eng::TypeBuilder<AudioClipList>& t);

    std::vector<std::string> audioClips;

private:
    eng::AudioSourceComponent* audioSource = nullptr;
};

class PlaySound : public eng::Component {
public:
    void PlayNow();
    static void Describe(eng::TypeBuilder<PlaySound>& t);

    eng::AudioSourceComponent* audioSource = nullptr;
};

// One sound per frame in which the effect's particle count falls, however many died.
class PlaySoundOnFXDeath : public eng::Component {
public:
    void OnCreate() override;
    void OnUpdate() override;
    static void Describe(eng::TypeBuilder<PlaySoundOnFXDeath>&) {}

private:
    eng::AudioSourceComponent* audioSource = nullptr;
    eng::ParticleSystemComponent* ps = nullptr;
    int particlesNumber = 0;
};

}  // namespace Tarvo

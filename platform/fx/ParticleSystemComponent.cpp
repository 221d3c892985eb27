/*
 * Wraps a ParticleSystem for one object: the component decides when the system exists, plays and
 * is stepped, and the system does the particle work. It is built on first need through Ensure,
 * which the create hooks and the playing calls share, while the const queries give empty values as
 * long as there is none. Enabling enters the component in the world's ParticleService, whose frame
 * callback then reaches Simulate; disabling takes it out again.
 */
#include "platform/fx/ParticleSystemComponent.h"

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleService.h"

namespace eng {

void ParticleSystemComponent::Describe(TypeBuilder<ParticleSystemComponent>& t) {
    t.Field("settings", &ParticleSystemComponent::settings)
        .Field("effect", &ParticleSystemComponent::effect)
        .Method("Play", &ParticleSystemComponent::Play)
        .Method("Stop", &ParticleSystemComponent::Stop)
        .Method("StopAndClear", &ParticleSystemComponent::StopAndClear)
        .Method("Clear", &ParticleSystemComponent::Clear);
}

void ParticleSystemComponent::Build() {
    // Overwrites the inline settings with the asset's, on each build for as long as `effect` is
    // set.
    if (effect) settings = effect->settings;
    system = std::make_unique<ParticleSystem>(settings);
    // Playing on awake is the component's business: it plays when it becomes live, not when built.
    system->Stop(true);
}

ParticleSystem& ParticleSystemComponent::Ensure() {
    if (!system) Build();
    return *system;
}

void ParticleSystemComponent::SetSettings(const ParticleSystemSettings& newSettings) {
    settings = newSettings;
    // With the asset still set, Build would copy its settings back over the new ones.
    effect = nullptr;
    Build();
    if (IsActiveAndEnabled() && settings.playOnAwake) system->Play();
}

void ParticleSystemComponent::OnPrepare() {
    Ensure();
}

void ParticleSystemComponent::OnCreate() {
    Ensure();
}

void ParticleSystemComponent::OnEnable() {
    if (!service) service = &ParticleService::Of(GetWorld());
    service->Add(this);
    // Ensure runs in the condition, so `system` is set by the time Play is called on it.
    if (Ensure().Settings().playOnAwake) system->Play();
}

void ParticleSystemComponent::OnDisable() {
    if (service) service->Remove(this);
    if (system) system->Stop(true);
}

void ParticleSystemComponent::Play() {
    Ensure().Play();
}
void ParticleSystemComponent::Stop() {
    Ensure().Stop(false);
}
void ParticleSystemComponent::StopAndClear() {
    Ensure().Stop(true);
}
void ParticleSystemComponent::Clear() {
    Ensure().Clear();
}
bool ParticleSystemComponent::IsPlaying() const {
    return system && system->IsPlaying();
}
bool ParticleSystemComponent::IsAlive() const {
    return system && system->IsAlive();
}
int ParticleSystemComponent::ParticleCount() const {
    return system ? system->ParticleCount() : 0;
}
std::span<const Vec3> ParticleSystemComponent::Positions() const {
    return system ? system->Positions() : std::span<const Vec3>{};
}
std::span<const Color> ParticleSystemComponent::Colors() const {
    return system ? system->Colors() : std::span<const Color>{};
}
std::span<const float> ParticleSystemComponent::Sizes() const {
    return system ? system->Sizes() : std::span<const float>{};
}
MinMaxFloat ParticleSystemComponent::StartLifetime() const {
    return system ? system->StartLifetime() : settings.startLifetime;
}
void ParticleSystemComponent::SetStartLifetime(MinMaxFloat lifetime) {
    settings.startLifetime = lifetime;
    // Set on the system after Ensure, since a build from an effect asset replaces the field
    // written above.
    Ensure().SetStartLifetime(lifetime);
}
const ParticleSystem& ParticleSystemComponent::System() {
    return Ensure();
}

void ParticleSystemComponent::Simulate(float gameDelta) {
    if (!system || !system->IsAlive()) return;
    Object& o = GetObject();
    // A system on unscaled time ignores the delta it is handed, so it keeps its pace while the
    // game is slowed.
    float dt = system->Settings().unscaledTime ? Time::UnscaledDeltaTime() : gameDelta;
    system->Simulate(dt, o.Position(), o.Rotation());
}

}  // namespace eng

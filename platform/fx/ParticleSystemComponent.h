#pragma once
// A particle effect on an object (content type "ParticleSystem"). Its settings are inline under
// "settings" or come from a ParticleEffect asset named by "effect" (the asset wins). The system is
// built when the component is created, with every buffer sized then; playing and simulating never
// allocate. While active and enabled it is simulated once a frame by the ParticleService at the
// object's world pose with the game delta; on becoming so it plays if its settings say playOnAwake;
// deactivating stops it and clears its particles.
//
//   {"type": "ParticleSystem", "id": "sparks", "settings": {"rateOverTime": 0, "bursts": [...]}}

#include <memory>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/fx/ParticleContent.h"
#include "platform/particles/ParticleSystem.h"

namespace eng {

class ParticleService;

class ParticleSystemComponent : public Component {
public:
    ParticleSystemSettings settings;
    ParticleEffect* effect = nullptr;
    // Set by a UIParticles that draws this system on the canvas; the world's drawing skips it.
    bool drawnOnCanvas = false;

    static void Describe(TypeBuilder<ParticleSystemComponent>& t);

    // Replaces the settings and rebuilds the system (load time: it allocates). Plays if playOnAwake
    // and live.
    void SetSettings(const ParticleSystemSettings& newSettings);

    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    void StopAndClear();
    void Clear();
    bool IsPlaying() const;
    // Emitting or with live particles.
    bool IsAlive() const;
    int ParticleCount() const;
    std::span<const Vec3> Positions() const;
    std::span<const Color> Colors() const;
    std::span<const float> Sizes() const;
    MinMaxFloat StartLifetime() const;
    void SetStartLifetime(MinMaxFloat lifetime);
    const ParticleSystem& System();

    // One step at the object's current world pose (the service calls it each frame).
    void Simulate(float gameDelta);

    void OnPrepare() override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    ParticleSystem& Ensure();
    void Build();

    std::unique_ptr<ParticleSystem> system;
    ParticleService* service = nullptr;
};

}  // namespace eng

#pragma once
// The world's live particle systems: every ParticleSystemComponent that is active and enabled, in the
// order they became so. Simulates them each frame in SystemPhase::LateSystems (after the frame's
// updates, tweens and followers have placed their objects) with the game delta; the renderer reads
// Systems() afterwards, in the Render phase. Main thread only.

#include <vector>

#include "platform/core/World.h"

namespace eng {

class ParticleSystemComponent;

class ParticleService : public WorldService {
public:
    explicit ParticleService(World& world);
    ~ParticleService() override;

    static ParticleService& Of(World& world) { return world.GetService<ParticleService>(); }

    // Live systems; each gives Positions(), Colors() and Sizes() of its particles.
    const std::vector<ParticleSystemComponent*>& Systems() const { return systems; }
    int ParticleCount() const;

    // Called by the components as they become live and stop being so.
    void Add(ParticleSystemComponent* system);
    void Remove(ParticleSystemComponent* system);

private:
    void Simulate(float gameDelta);

    World& world;
    std::vector<ParticleSystemComponent*> systems;
};

}  // namespace eng

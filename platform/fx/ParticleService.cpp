/*
 * Keeps the list of live particle components, which they enter and leave themselves, and steps
 * them in turn from one callback hooked into the world's late phase.
 */
#include "platform/fx/ParticleService.h"

#include <algorithm>

#include "platform/fx/ParticleSystemComponent.h"

namespace eng {

ParticleService::ParticleService(World& w) : world(w) {
    systems.reserve(512);
    world.AddSystem(SystemPhase::LateSystems, this, [this](float delta) { Simulate(delta); });
}

ParticleService::~ParticleService() {
    // The callback captures `this`, so it has to go before the service does.
    world.RemoveSystems(this);
}

int ParticleService::ParticleCount() const {
    int n = 0;
    for (const ParticleSystemComponent* s : systems) n += s->ParticleCount();
    return n;
}

void ParticleService::Add(ParticleSystemComponent* system) {
    // A repeated Add changes nothing; a second entry would step the system twice a frame.
    if (std::find(systems.begin(), systems.end(), system) == systems.end()) systems.push_back(system);
}

void ParticleService::Remove(ParticleSystemComponent* system) {
    std::erase(systems, system);
}

void ParticleService::Simulate(float gameDelta) {
    for (ParticleSystemComponent* s : systems) s->Simulate(gameDelta);
}

}  // namespace eng

#include "kit/FXManager.h"

#include "kit/Pool.h"
#include "platform/core/Object.h"
#include "platform/fx/ParticleSystemComponent.h"

namespace Brantik {

namespace {
void Restart(eng::ParticleSystemComponent& ps) {
    ps.Stop();
    ps.Play();
}
}  // namespace

void FXManager::PlayFX(eng::Object* fx) {
    if (!fx) return;
    if (auto* ps = fx->GetComponent<eng::ParticleSystemComponent>()) {
        Restart(*ps);
        return;
    }
    for (eng::Object* child : fx->Children())
        if (auto* ps = child->GetComponent<eng::ParticleSystemComponent>()) Restart(*ps);
}

void FXSpawner::Describe(eng::TypeBuilder<FXSpawner>& t) {
    t.Field("spawnFromPool", &FXSpawner::spawnFromPool)
        .Field("tag", &FXSpawner::tag)
        .Field("fxInstance", &FXSpawner::fxInstance)
        .Method("Spawn", [](FXSpawner& s) { s.Spawn(); })
        .Method("SpawnAndPlay", &FXSpawner::SpawnAndPlay);
}

eng::Object* FXSpawner::Spawn() {
    if (!spawnFromPool) return fxInstance;
    PoolManager* pools = PoolManager::Instance();
    if (!pools) return nullptr;
    return pools->SpawnFromPool(tag, GetObject().Position(), GetObject().Rotation());
}

void FXSpawner::SpawnAndPlay() {
    if (spawnFromPool) {
        FXManager::PlayFX(Spawn());
    } else if (fxInstance) {
        FXManager::PlayFX(fxInstance);
    }
}

}  // namespace Brantik

/*
 * Effects are played by restarting particle systems that already exist, either on an object from a
 * pool or on one fixed instance. The spawner picks the source and passes the object to PlayFX,
 * which accepts null, so a pool with nothing to give results in no effect rather than an error.
 * Spawn alone hands back the object without playing it.
 */
#include "kit/FXManager.h"

#include "kit/Pool.h"
#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleSystemComponent.h"

namespace Brantik {

namespace {
void Restart(eng::ParticleSystemComponent& ps) {
    ps.Stop();
    ps.Play();
}
}  // namespace

void FXManager::PlayFX(eng::Object* fx) {
    if (!fx) return;  // a spawn from an exhausted or missing pool gives nothing to play
    if (auto* ps = fx->GetComponent<eng::ParticleSystemComponent>()) {
        Restart(*ps);
        return;
    }
    for (eng::Object* child : fx->Children())
        if (auto* ps = child->GetComponent<eng::ParticleSystemComponent>()) Restart(*ps);
}

// The lambda around Spawn drops the returned object, so both entry points are registered as calls
// without a result.
void FXSpawner::Describe(eng::TypeBuilder<FXSpawner>& t) {
    t.Field("spawnFromPool", &FXSpawner::spawnFromPool)
        .Field("tag", &FXSpawner::tag)
        .Field("fxInstance", &FXSpawner::fxInstance)
        .Method("Spawn", [](FXSpawner& s) { s.Spawn(); })
        .Method("SpawnAndPlay", &FXSpawner::SpawnAndPlay);
}

eng::Object* FXSpawner::Spawn() {
    // The fixed instance is returned where it stands, without being moved to the spawner, and may
    // be null.
    if (!spawnFromPool) return fxInstance;
    PoolManager* pools = PoolManager::Instance();
    ENG_ASSERT(pools, "an FXSpawner spawning from a pool runs in the game scene, beside its PoolManager");
    return pools->SpawnFromPool(tag, GetObject().Position(), GetObject().Rotation());
}

void FXSpawner::SpawnAndPlay() {
    if (spawnFromPool) {
        FXManager::PlayFX(Spawn());
    } else if (fxInstance) {  // an instance to replay is optional: a spawner may only spawn
        FXManager::PlayFX(fxInstance);
    }
}

}  // namespace Brantik

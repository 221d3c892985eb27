#pragma once
// Restarts particle effects, and places pooled or fixed effects at a spot.

#include <string>

#include "kit/Singleton.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Brantik {

class FXManager : public Singleton<FXManager> {
public:
    // Stops and replays the particle system on `fx`, or, if it has none, those of its direct
    // children (grandchildren are not searched), in child order.
    static void PlayFX(eng::Object* fx);

    static void Describe(eng::TypeBuilder<FXManager>&) {}
};

// Puts an effect at its own place: from the pool named `tag`, or the fixed `fxInstance`. Entry points
// for level content.
class FXSpawner : public eng::Component {
public:
    eng::Object* Spawn();
    void SpawnAndPlay();

    static void Describe(eng::TypeBuilder<FXSpawner>& t);

    bool spawnFromPool = true;
    std::string tag;
    eng::Object* fxInstance = nullptr;
};

}  // namespace Brantik

#pragma once
// One instance of T per world, reachable from anywhere through Instance() (the current world's). A
// second instance in the same world warns and removes its own object; the first stays.

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/WorldInstance.h"

namespace Brantik {

template <typename T>
class Singleton : public eng::Component {
public:
    static T* Instance() { return eng::WorldInstance<T>::Get(); }

    void OnCreate() override {
        if (eng::WorldInstance<T>::In(GetWorld()) == nullptr) {
            eng::WorldInstance<T>::Claim(GetWorld(), static_cast<T*>(this));
            return;
        }
        eng::Log::Warning("kit", "A singleton can only be instantiated once!");
        GetWorld().Destroy(GetObject());
    }

    void OnDestroy() override { eng::WorldInstance<T>::Release(GetWorld(), static_cast<T*>(this)); }
};

}  // namespace Brantik

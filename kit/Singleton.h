#pragma once
// One instance of T reachable from anywhere. A second instance warns and removes its own object; the
// first stays.

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Brantik {

template <typename T>
class Singleton : public eng::Component {
public:
    static T* Instance() { return instance; }

    void OnCreate() override {
        if (instance == nullptr) {
            instance = static_cast<T*>(this);
            return;
        }
        eng::Log::Warning("kit", "A singleton can only be instantiated once!");
        GetWorld().Destroy(GetObject());
    }

    void OnDestroy() override {
        if (instance == static_cast<T*>(this)) instance = nullptr;
    }

private:
    static inline T* instance = nullptr;
};

}  // namespace Brantik

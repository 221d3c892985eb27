#pragma once
// Objects that appear many times a second (bullets, impact effects) are made once, when the level
// comes up, and handed out again and again in a fixed rotation.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/TemplateRef.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Object;
}

namespace Brantik {

// One kind of pooled object.
struct Pool {
    // Far above what any level needs (the largest shipped pool holds 80), far below what exhausts
    // memory: a larger size is a mistake in the content.
    static constexpr int kMaxSize = 10000;

    std::string tag;
    eng::TemplateRef pooledTemplate;
    eng::Object* parent = nullptr;
    int size = 1;

    static void Describe(eng::TypeBuilder<Pool>& t);
};

class PoolManager : public eng::Component {
public:
    static PoolManager* Instance() { return _instance; }

    // Makes `size` copies of every pool's template under its parent, each deactivated at once.
    void InitPools();
    // The copy handed out longest ago, moved to the given pose and restarted (deactivated and
    // activated again), even if it is still in use. None, with a warning, for an unknown tag.
    // Each hand-out is a new issue of the copy: handles kept to an earlier one resolve to nothing.
    eng::Object* SpawnFromPool(std::string_view tag, eng::Vec3 position, eng::Quat rotation);
    // How many copies the pool has (0 for an unknown tag).
    int PoolSize(std::string_view tag) const;

    void OnCreate() override { _instance = this; }
    void OnFirstFrame() override { InitPools(); }
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<PoolManager>& t);

    std::vector<Pool> pools;

private:
    // A first-in, first-out ring: the front is the copy handed out longest ago.
    // Copies destroyed by someone else (their parent went) are passed over.
    struct Ring {
        std::vector<eng::ObjectHandle> objects;
        size_t front = 0;
    };
    std::map<std::string, Ring, std::less<>> poolDictionnary;
    static inline PoolManager* _instance = nullptr;
};

}  // namespace Brantik

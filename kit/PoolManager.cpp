/*
 * Builds rings of ready-made copies from the `pools` list and hands them out in rotation.
 * InitPools runs on the first frame and fills `poolDictionnary`, which SpawnFromPool and PoolSize
 * then look up by tag, so a spawn before that frame finds no pool. The rings hold handles rather
 * than pointers, which lets a spawn notice a destroyed copy and step over it.
 */
#include "kit/Pool.h"

#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Pool::Describe(eng::TypeBuilder<Pool>& t) {
    t.Field("tag", &Pool::tag)
        .Field("pooledTemplate", &Pool::pooledTemplate)
        .Field("parent", &Pool::parent)
        .Field("size", &Pool::size);
}

void PoolManager::Describe(eng::TypeBuilder<PoolManager>& t) {
    t.Field("pools", &PoolManager::pools);
}

void PoolManager::OnDestroy() {
    // A manager created later has already put itself in `_instance`; the older one going away must
    // not clear it.
    if (_instance == this) _instance = nullptr;
}

void PoolManager::InitPools() {
    poolDictionnary.clear();
    eng::World& world = GetWorld();
    eng::ContentLibrary* content = world.Content() ? world.Content() : eng::ContentLibrary::Current();
    for (const Pool& pool : pools) {
        Ring ring;
        int size = pool.size;
        if (size > Pool::kMaxSize) {
            eng::Log::Warning("pool", "the pool \"" + pool.tag + "\" asks for " + std::to_string(size) +
                                          " copies; making the largest pool, " +
                                          std::to_string(Pool::kMaxSize));
            size = Pool::kMaxSize;
        }
        // A negative size counts as zero before the cast: -1 as size_t would be a huge number and
        // the reserve would throw.
        ring.objects.reserve(static_cast<size_t>(std::max(size, 0)));
        for (int i = 0; i < size; ++i) {
            eng::Object* copy = content ? content->Instantiate(world, pool.pooledTemplate,
                                                               pool.parent ? pool.parent : &GetObject())
                                        : nullptr;
            // The pool keeps the copies made so far, and PoolSize reports that number instead of
            // the size asked for.
            if (!copy) break;
            copy->SetActive(false);
            ring.objects.push_back(copy);
        }
        // When two pools share a tag, the later one's ring replaces the earlier one's.
        poolDictionnary[pool.tag] = std::move(ring);
    }
}

eng::Object* PoolManager::SpawnFromPool(std::string_view tag, eng::Vec3 position, eng::Quat rotation) {
    auto it = poolDictionnary.find(tag);
    if (it == poolDictionnary.end() || it->second.objects.empty()) {
        eng::Log::Warning("pool", "Pool with tag : " + std::string(tag) + " doesn't exist.");
        return nullptr;
    }
    Ring& ring = it->second;
    eng::Object* object = nullptr;
    size_t taken = 0;
    // One lap at most, so a ring of dead handles still ends. With three copies, front at 2 and
    // copy 2 destroyed, the first try moves front to 0, the second takes copy 0 and leaves front
    // at 1.
    for (size_t tries = 0; tries < ring.objects.size() && !object; ++tries) {
        taken = ring.front;
        object = ring.objects[taken].Get();
        // Taking the front and putting it at the back of the ring is one step of the index.
        ring.front = (ring.front + 1) % ring.objects.size();
    }
    if (!object) {
        eng::Log::Warning("pool", "every copy of the pool \"" + std::string(tag) + "\" was destroyed");
        return nullptr;
    }
    object->SetPositionAndRotation(position, rotation);
    // The old use ends with the deactivation; the new one starts under a new generation.
    object->SetActive(false);
    GetWorld().Reissue(*object);
    object->SetActive(true);
    // The ring keeps the current issue.
    ring.objects[taken] = *object;
    return object;
}

int PoolManager::PoolSize(std::string_view tag) const {
    auto it = poolDictionnary.find(tag);
    return it == poolDictionnary.end() ? 0 : static_cast<int>(it->second.objects.size());
}

}  // namespace Brantik

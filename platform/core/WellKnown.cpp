/*
 * Keeps a per-world list of names and objects, filled by components as they are created and
 * cleared again as they are destroyed, so that code holding only a name can find an object made
 * elsewhere.
 */
#include "platform/core/WellKnown.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void WellKnownObjects::Add(std::string_view name, Object& object) {
    // Any former entry of the object goes first, so an object has one name at most and a new name
    // replaces the old one.
    Remove(object);
    entries.emplace_back(std::string(name), &object);
}

void WellKnownObjects::Remove(const Object& object) {
    std::erase_if(entries, [&](const auto& e) { return e.second == &object; });
}

Object* WellKnownObjects::Find(std::string_view name) const {
    // Walks from the back, so the latest entry wins; once that is removed, an older object under
    // the same name is found again.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->first == name) return it->second;
    return nullptr;
}

void WellKnown::Describe(TypeBuilder<WellKnown>& t) {
    t.Field("name", &WellKnown::name).Field("object", &WellKnown::object);
}

Object* WellKnown::Find(World& world, std::string_view name) {
    if (name.empty()) return nullptr;
    WellKnownObjects* known = world.FindService<WellKnownObjects>();
    return known ? known->Find(name) : nullptr;
}

void WellKnown::OnCreate() {
    if (name.empty()) {
        Log::Warning("content", "WellKnown on " + GetObject().Name() + " has no name");
        return;
    }
    GetWorld().GetService<WellKnownObjects>().Add(name, object ? *object : GetObject());
}

void WellKnown::OnDestroy() {
    if (WellKnownObjects* known = GetWorld().FindService<WellKnownObjects>())
        known->Remove(object ? *object : GetObject());
}

}  // namespace eng

#pragma once
// Objects known by a name across scene files. References in content resolve inside one file only,
// so the main scene cannot name a camera of the level scene it loads; the level marks such an
// object with a WellKnown name and the main scene's component looks the name up once the level
// has loaded (its first frame, or the moment it needs the object).
//
//   {"type": "WellKnown", "name": "vCamTaunt", "object": "#vCamTaunt"}
//
// `object` (default: its own) may be an inactive object, such as a camera waiting for its turn: a
// component on an inactive object is not created until the object is activated, so the name is
// best given by an active one.
// The newest object registered under a name wins; one destroyed is forgotten.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/core/World.h"

namespace eng {

class Object;

class WellKnownObjects : public WorldService {
public:
    explicit WellKnownObjects(World&) { entries.reserve(16); }

    void Add(std::string_view name, Object& object);
    void Remove(const Object& object);
    // None when no live object carries the name.
    Object* Find(std::string_view name) const;

private:
    std::vector<std::pair<std::string, Object*>> entries;
};

class WellKnown : public Component {
public:
    static void Describe(TypeBuilder<WellKnown>& t);

    std::string name;
    Object* object = nullptr;  // none: this component's own

    // The object of `world` registered under `name`, if any.
    static Object* Find(World& world, std::string_view name);

    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace eng

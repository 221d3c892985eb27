#pragma once
// What content files say of one another, checked by --check-content once every scene and template is
// loaded (no hooks run): a pool's template, the level scenes a generator names, the sounds a
// component plays, the weapon a save starts with. Each module that owns a component type registers
// the rules for it; a rule reports each mistake with the file, the path inside it and what is wrong.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace eng {

class Component;
class ContentLibrary;

// Where a component was written: its file and the JSON path of its entry.
struct ContentOrigin {
    std::string file;
    std::string path;
};

class ContentCheck {
public:
    ContentCheck(ContentLibrary& library, World& world,
                 const std::map<const Component*, ContentOrigin>& origins)
        : library(library), world(world), origins(origins) {}

    ContentLibrary& Library() const { return library; }
    // Every component of type T in the loaded content, inactive ones too.
    template <typename T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        world.FindObjectsOfType(out, true);
        return out;
    }
    // Reports one problem of `component` at `field` (a path below the component's entry, such as
    // "/pools/2/size"; empty for the entry itself).
    void Fail(const Component& component, std::string_view field, const std::string& what);
    // Reports one problem of a file at a JSON path.
    void Fail(const std::string& file, const std::string& path, const std::string& what);
    int Problems() const { return problems; }

    using Rule = void (*)(ContentCheck& check);
    // Added by the RegisterTypes() of the library that owns the types a rule looks at; a rule added
    // again is not run twice (false).
    static bool AddRule(Rule rule);
    static const std::vector<Rule>& Rules();

private:
    ContentLibrary& library;
    World& world;
    const std::map<const Component*, ContentOrigin>& origins;
    int problems = 0;
};

}  // namespace eng

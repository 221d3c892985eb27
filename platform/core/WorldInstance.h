#pragma once
// "The" instance of T in a world: the live manager, sequence or character that T's static Instance()
// returns. The object claims it in its own world when it is created and gives it up when it goes, so
// each world has its own and a scene reload replaces it; Get() reads the current world's (none while
// no world exists). Light on purpose: headers of components include it.

#include <cstddef>

namespace eng {

class World;

namespace instance_slots {
// The slot for type number `type` in `world`, null until claimed.
void*& In(World& world, std::size_t type);
World* CurrentWorld();
std::size_t NextType();
}  // namespace instance_slots

template <typename T>
class WorldInstance {
public:
    static T* Get() {
        World* world = instance_slots::CurrentWorld();
        return world ? In(*world) : nullptr;
    }
    static T* In(World& world) { return static_cast<T*>(instance_slots::In(world, Type())); }
    static void Claim(World& world, T* instance) { instance_slots::In(world, Type()) = instance; }
    // Gives the slot up only if `instance` still holds it (a newer one may have claimed it since).
    static void Release(World& world, const T* instance) {
        void*& slot = instance_slots::In(world, Type());
        if (slot == instance) slot = nullptr;
    }

private:
    static std::size_t Type() {
        static const std::size_t type = instance_slots::NextType();
        return type;
    }
};

}  // namespace eng

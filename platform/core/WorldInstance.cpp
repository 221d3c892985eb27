/*
 * Keeps one table of untyped pointers per world, indexed by a number that a type draws once for
 * the whole process, so finding an instance is a plain vector lookup.
 */
#include "platform/core/WorldInstance.h"

#include <atomic>
#include <vector>

#include "platform/core/World.h"

namespace eng::instance_slots {

namespace {
struct Table {
    std::vector<void*> slots;
};
}  // namespace

void*& In(World& world, std::size_t type) {
    std::vector<void*>& slots = world.Local<Table>().slots;
    // Numbers are shared by all worlds, so this table may still be too short. Growing it
    // invalidates references returned earlier.
    if (type >= slots.size()) slots.resize(type + 1, nullptr);
    return slots[type];
}

World* CurrentWorld() {
    return World::HasCurrent() ? &World::Current() : nullptr;
}

std::size_t NextType() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

}  // namespace eng::instance_slots

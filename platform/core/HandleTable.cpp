/*
 * Hands out slots from a vector and chains the freed ones into a list through nextFree. Add takes
 * the head of that list or appends a slot, Retire and Reissue raise the generation while the thing
 * still lives, and Free puts the slot back on the list. The vector may move when it grows, so a
 * Slot reference must not be used after a call to Add.
 */
#include "platform/core/HandleTable.h"

namespace eng {

// At least 2, so that a fresh slot's generation 1 lies below the limit.
HandleTable::HandleTable(std::uint32_t last) : lastGeneration(last < 2 ? 2 : last) {}

void HandleTable::Reserve(std::size_t count) {
    slots.reserve(count);
}

bool HandleTable::Bump(Slot& slot) {
    // With lastGeneration 3, generation 1 grows to 2, and the next bump finds 2 + 1 >= 3 and
    // spends the slot.
    if (slot.generation + 1 >= lastGeneration) {
        slot.generation = lastGeneration;
        slot.thing = nullptr;
        return false;
    }
    ++slot.generation;
    return true;
}

HandleTable::Issue HandleTable::Add(void* thing) {
    std::uint32_t index = firstFree;
    if (index != kNoSlot) {
        firstFree = slots[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& s = slots[index];
    s.thing = thing;
    s.nextFree = kNoSlot;
    ++live;
    return {index, s.generation};
}

void HandleTable::Retire(Issue issue) {
    if (issue.index >= slots.size()) return;
    Slot& s = slots[issue.index];
    if (s.generation == issue.generation && s.thing) Bump(s);
}

HandleTable::Issue HandleTable::Reissue(Issue issue) {
    if (issue.index >= slots.size()) return issue;
    Slot& s = slots[issue.index];
    if (s.generation != issue.generation || !s.thing) return issue;
    // Kept aside because a bump that spends the slot clears its thing.
    void* thing = s.thing;
    if (Bump(s)) {
        s.thing = thing;
        return {issue.index, s.generation};
    }
    // The slot is spent; the thing goes on in a fresh one.
    --live;
    return Add(thing);
}

void HandleTable::Free(Issue issue) {
    if (issue.index >= slots.size()) return;
    Slot& s = slots[issue.index];
    // Freed after its retirement, the slot already carries a newer generation than the thing.
    if (s.generation == issue.generation) Bump(s);
    s.thing = nullptr;
    --live;
    if (s.generation >= lastGeneration) return;  // spent: never handed out again
    s.nextFree = firstFree;
    firstFree = issue.index;
}

}  // namespace eng

#pragma once
// A world's table of handle slots: one slot per live object and component, holding the thing and
// the slot's current generation. A slot's generation grows when its thing is destroyed or re-issued,
// so handles of the earlier issue stop resolving at once; the slot itself is reused only after the
// thing is deleted, with its grown generation. Generations run from 1 to lastGeneration - 1; a slot
// that reaches lastGeneration is spent and never used again (a re-issued thing moves to a new slot),
// so a wrapped generation can never make an old handle resolve. With 32 bits that is 4 billion issues
// of one slot. Reserve it at scene load: issuing from a free slot allocates nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class HandleTable {
public:
    static constexpr std::uint32_t kLastGeneration = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

    struct Issue {
        std::uint32_t index = kNoSlot;
        std::uint32_t generation = 0;
    };

    // `lastGeneration` is below the full range only in tests of the wrap.
    explicit HandleTable(std::uint32_t lastGeneration = kLastGeneration);

    void Reserve(std::size_t slots);
    // A slot for `thing` (not null).
    Issue Add(void* thing);
    // The thing of that issue, or null once it was retired, re-issued or freed.
    void* Resolve(std::uint32_t index, std::uint32_t generation) const {
        if (index >= slots.size()) return nullptr;
        const Slot& s = slots[index];
        return s.generation == generation ? s.thing : nullptr;
    }
    // Handles of this issue resolve to nothing from now on; the thing keeps its slot until Free.
    void Retire(Issue issue);
    // A new issue of a live thing: older handles go stale. Usually the same slot; a spent slot's
    // thing moves to a new one. An issue already retired is returned unchanged.
    Issue Reissue(Issue issue);
    // The thing is gone: retires the issue if it is current and returns the slot for reuse.
    void Free(Issue issue);

    std::size_t LiveSlots() const { return live; }
    std::size_t Capacity() const { return slots.capacity(); }
    // The next Add grows the table (and so allocates).
    bool Full() const { return firstFree == kNoSlot && slots.size() == slots.capacity(); }

private:
    struct Slot {
        void* thing = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = kNoSlot;
    };
    // Grows the slot's generation; false (the slot spent) once it reaches lastGeneration.
    bool Bump(Slot& slot);

    std::vector<Slot> slots;
    std::uint32_t firstFree = kNoSlot;
    std::uint32_t lastGeneration;
    std::size_t live = 0;
};

}  // namespace eng

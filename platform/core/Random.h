#pragma once
// The game's pseudo-random generator (xorshift128), one per world: the static calls draw from the
// current world's (World::Current()). Seeding, and saving and restoring its state, let one draw
// (the level loop) leave every other sequence as it was.

#include <array>
#include <cstdint>

#include "platform/core/Math.h"

namespace eng {

class Random {
public:
    using State = std::array<std::uint32_t, 4>;

    static void Seed(std::int32_t seed);
    static State GetState();
    static void SetState(const State& state);

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    static float Value();
    static Vec3 OnUnitSphere();
    static Vec3 InsideUnitSphere();

    static std::uint32_t NextUInt();
};

}  // namespace eng

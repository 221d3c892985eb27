#pragma once
// A set of physics layers: layer L is in the set when bit L is 1. Content writes a list of layer
// names or a number.

#include <cstdint>

namespace eng {

struct LayerMask {
    std::uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

}  // namespace eng

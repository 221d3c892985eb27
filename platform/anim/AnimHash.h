#pragma once
// Name hashes of the animation module: states and parameters are found by hash at load time and by
// index afterwards.

#include <cstdint>
#include <string_view>

namespace eng {

// FNV-1a, 32 bits. Stable across runs and builds, so it may be stored in content or compared in tests.
constexpr std::uint32_t AnimHash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace eng

/*
 * Translates between pictures and content names through one table indexed by the enum value.
 */
#include "platform/render/Picture.h"

#include <algorithm>
#include <array>

namespace eng {

namespace {
// Must keep the order of Picture: "weapon:2" sits at index 9, the value of Weapon2.
constexpr std::array<std::string_view, static_cast<int>(Picture::Count)> kNames = {
    "white",        "icon:coin", "icon:key",     "icon:chest", "icon:star", "icon:tap",
    "icon:alert",   "weapon:0",  "weapon:1",     "weapon:2",   "weapon:3",  "face:fighting",
    "face:victory", "face:hurt", "face:neutral", "icon:app", "icon:dot",
};
}  // namespace

std::string_view Pictures::Name(Picture picture) {
    auto index = static_cast<std::size_t>(picture);
    // Count and values past it give an empty name.
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

std::optional<Picture> Pictures::Find(std::string_view name) {
    if (name.empty() || name == "none") return Picture::White;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Picture>(i);
    return std::nullopt;
}

// Needs the four weapon values to be consecutive: index 5 clamps to 3, and 7 + 3 = 10 is Weapon3.
Picture Pictures::Weapon(int index) {
    return static_cast<Picture>(static_cast<int>(Picture::Weapon0) + std::clamp(index, 0, 3));
}

}  // namespace eng

#pragma once
// A well-formed save can still hold values no game could have written (an edited or damaged file,
// an older build's bug): a level below 1, negative coins, a progress fraction of NaN. Each such field
// is set to the nearest sound value and named in a warning; the other fields stay as they are.
// The weapon id's upper bound depends on the content, so the weapon manager repairs that end.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kit/GameData.h"

namespace Brantik {

// Repairs `data` in place; one line for each field changed, naming the field, what it held and what
// it holds now. Empty when every value was sound.
std::vector<std::string> RepairGameData(GameData& data);

// Saved counters grow by adding; at the ends of the 32-bit range they stay there instead of wrapping.
inline std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

}  // namespace Brantik

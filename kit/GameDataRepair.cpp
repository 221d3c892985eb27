/*
 * Whole-number fields are raised to their lowest sound value by one helper, and the progress
 * fraction is checked against both ends of its range. Each correction records the old value before
 * overwriting it, so an empty list means the record was left untouched.
 */
#include "kit/GameDataRepair.h"

#include <cmath>
#include <sstream>

namespace Brantik {

namespace {

std::string FloatText(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A value equal to the lowest is kept: a level of 1 passes, while -3 is reported and becomes 1.
void AtLeast(const char* field, std::int32_t& value, std::int32_t lowest, std::vector<std::string>& changes) {
    if (value >= lowest) return;
    changes.push_back(std::string(field) + " is " + std::to_string(value) + ", below " +
                      std::to_string(lowest) + "; using " + std::to_string(lowest));
    value = lowest;
}

}  // namespace

std::vector<std::string> RepairGameData(GameData& data) {
    std::vector<std::string> changes;
    AtLeast("level", data.level, 1, changes);
    AtLeast("keyCount", data.keyCount, 0, changes);
    AtLeast("currencyCount", data.currencyCount, 0, changes);
    AtLeast("currentWeaponID", data.currentWeaponID, 0, changes);

    float& percent = data.currentRewardLoadingPercent;
    // Written as a negated range test because every comparison with NaN is false; asking for
    // percent < 0 or percent > 1 would let NaN through.
    if (!(percent >= 0.0f && percent <= 1.0f)) {
        // NaN has no nearest value: start the progress over. Infinities and overshoots go to the end.
        const float repaired = std::isnan(percent) ? 0.0f : (percent < 0.0f ? 0.0f : 1.0f);
        changes.push_back("currentRewardLoadingPercent is " + FloatText(percent) +
                          ", outside 0 to 1; using " + FloatText(repaired));
        percent = repaired;
    }
    return changes;
}

}  // namespace Brantik

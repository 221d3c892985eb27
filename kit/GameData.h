#pragma once
// The player's whole progress: one plain record, read and changed in place through
// SaveManager::currentSave() and written whole by SaveManager::SaveGame(). The member order is the
// order of the save file (SaveFormat.h); keep them in step.

#include <cstdint>

namespace Brantik {

struct GameData {
    // Level to play next, counted from 1.
    std::int32_t level = 1;
    // Keys gathered towards the chest room.
    std::int32_t keyCount = 0;
    // The player's coins.
    std::int32_t currencyCount = 0;
    // Progress towards the next weapon, a fraction from 0 to 1.
    float currentRewardLoadingPercent = 0.0f;
    // Id of the weapon the player owns and carries.
    std::int32_t currentWeaponID = 0;
    // The shooting tutorial has been shown.
    bool hasDisplayTuto = false;

    bool operator==(const GameData&) const = default;
};

}  // namespace Brantik

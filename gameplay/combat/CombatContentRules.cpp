/*
 * Adds a content check that walks every weapon manager and reports lists the progression could not
 * count through. For each list it collects the valid ids while testing range and duplicates, then
 * uses that set to look for the starting weapon and the forced one. Problems are reported against
 * the manager with the path of the entry, and checking goes on after a failure.
 */
#include "gameplay/combat/CombatContentRules.h"

#include <set>
#include <string>

#include "gameplay/combat/WeaponManager.h"
#include "gameplay/combat/WeaponSettings.h"
#include "platform/core/ContentCheck.h"

namespace Tarvo {
namespace {

void CheckWeapons(eng::ContentCheck& check) {
    for (WeaponManager* manager : check.All<WeaponManager>()) {
        const auto& weapons = manager->gameWeapons;
        if (weapons.empty()) {
            check.Fail(*manager, "/gameWeapons", "the weapon list is empty: the player would be unarmed");
            continue;
        }
        // The save counts through the list by id: the ids are 0, 1, 2, ... in some order.
        const int count = static_cast<int>(weapons.size());
        std::set<int> ids;
        for (int i = 0; i < count; ++i) {
            const WeaponSettings* weapon = weapons[static_cast<size_t>(i)];
            // A null entry still counts towards the list size, so it widens the permitted id
            // range.
            if (!weapon) continue;  // a missing asset was reported where it was named
            const std::string at = "/gameWeapons/" + std::to_string(i);
            // With three weapons the ids 0, 1 and 3 fail here on the 3, since only 0 to 2 are
            // allowed. An id out of range never enters the set; ids that pass both tests on a list
            // without nulls must cover the whole range.
            if (weapon->id < 0 || weapon->id >= count)
                check.Fail(*manager, at,
                           "the weapon id " + std::to_string(weapon->id) + " is outside 0 to " +
                               std::to_string(count - 1) + ", so the progression never reaches it");
            else if (!ids.insert(weapon->id).second)
                check.Fail(*manager, at, "a second weapon with id " + std::to_string(weapon->id));
        }
        if (!ids.count(0))
            check.Fail(*manager, "/gameWeapons", "no weapon has id 0, the weapon a new save starts with");
        // The forced id is tested only when forcing is switched on; otherwise a leftover value
        // does no harm.
        if (manager->forceWeaponID && !ids.count(manager->weaponIDToForce))
            check.Fail(
                *manager, "/weaponIDToForce",
                "the forced weapon id " + std::to_string(manager->weaponIDToForce) + " names no weapon");
    }
}

}  // namespace

void AddCombatContentRules() {
    eng::ContentCheck::AddRule(&CheckWeapons);
}
}  // namespace Tarvo

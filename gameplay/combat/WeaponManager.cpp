#include "gameplay/combat/WeaponManager.h"

#include <algorithm>

#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/combat/WeaponSettings.h"
#include "kit/GameDataRepair.h"
#include "kit/SaveManager.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo {

void WeaponManager::Describe(eng::TypeBuilder<WeaponManager>& t) {
    t.Field("gameWeapons", &WeaponManager::gameWeapons)
        .Field("forceWeaponID", &WeaponManager::forceWeaponID)
        .Field("weaponIDToForce", &WeaponManager::weaponIDToForce)
        .Method("NotifyplayerGetNewWeapon", &WeaponManager::NotifyplayerGetNewWeapon);
}

WeaponSettings* WeaponManager::GetPlayerWeapon(int id) const {
    // Only the count bounds the id: a negative one (a forced or damaged value) matches nothing and
    // gets the first weapon, like any other unknown id.
    if (gameWeapons.empty() || id >= static_cast<int>(gameWeapons.size())) return nullptr;
    for (WeaponSettings* w : gameWeapons)
        if (w && w->id == id) return w;
    return gameWeapons.front();
}

void WeaponManager::InitPlayerWeapon() {
    int id = Brantik::SaveManager::currentSave.currentWeaponID;
    if (forceWeaponID) {
        id = weaponIDToForce;
        Brantik::SaveManager::currentSave.currentWeaponID = id;
        Brantik::SaveManager::SaveGame();
    }
    // An id beyond the progression (a damaged save, a forced id the content lacks) would leave the
    // player unarmed: the nearest weapon it could mean is the last one (or the first, below 0).
    const int last = static_cast<int>(gameWeapons.size()) - 1;
    if (last >= 0 && (id < 0 || id > last)) {
        const int repaired = std::clamp(id, 0, last);
        eng::Log::Warning("weapon", "currentWeaponID " + std::to_string(id) + " names no weapon (ids 0 to " +
                                        std::to_string(last) + "); using " + std::to_string(repaired));
        id = repaired;
        Brantik::SaveManager::currentSave.currentWeaponID = id;
    }
    if (MainCharacter* mc = MainCharacter::Instance())
        mc->InitWeapon(GetPlayerWeapon(id));
    else
        eng::Log::Warning("weapon", "no main character to hold the weapon");
    nextPlayerWeapon = GetPlayerWeapon(Brantik::SaturatingAdd(id, 1));
}

WeaponSettings* WeaponManager::CurrentPlayerWeapon() const {
    MainCharacter* mc = MainCharacter::Instance();
    return mc && mc->CurrentWeapon ? mc->CurrentWeapon->Settings() : nullptr;
}

void WeaponManager::NotifyplayerGetNewWeapon() {
    WeaponSettings* current = CurrentPlayerWeapon();
    int currentId = current ? current->id : Brantik::SaveManager::currentSave.currentWeaponID;
    WeaponSettings* next = GetPlayerWeapon(Brantik::SaturatingAdd(currentId, 1));
    if (!next) return;
    Brantik::SaveManager::currentSave.currentWeaponID = next->id;
    Brantik::SaveManager::SaveGame();
}

}  // namespace Tarvo

/*
 * Picks the player's weapon from gameWeapons by the id in the save. InitPlayerWeapon hands it to
 * the main character and looks up the following one; NotifyplayerGetNewWeapon moves the saved id
 * on and saves, but leaves the weapon in hand as it is.
 */
#include "combat/WeaponManager.h"

#include "characters/MainCharacter.h"
#include "combat/Weapon.h"
#include "combat/WeaponSettings.h"
#include "framework/SaveManager.h"
#include "platform/core/Log.h"

namespace Tarvo {

ENG_REGISTER_COMPONENT(WeaponManager, "WeaponManager");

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
    // With ids 0, 1 and 2 in the list, id 3 has already given null, while -1 ends here.
    return gameWeapons.front();
}

void WeaponManager::InitPlayerWeapon() {
    int id = Brantik::SaveManager::currentSave.currentWeaponID;
    if (forceWeaponID) {
        id = weaponIDToForce;
        // The forced id replaces the saved one for good, so it still applies after forcing is
        // switched off.
        Brantik::SaveManager::currentSave.currentWeaponID = id;
        Brantik::SaveManager::SaveGame();
    }
    if (MainCharacter* mc = MainCharacter::Instance())
        mc->InitWeapon(GetPlayerWeapon(id));
    else
        eng::Log::Warning("weapon", "no main character to hold the weapon");
    nextPlayerWeapon = GetPlayerWeapon(id + 1);
}

WeaponSettings* WeaponManager::CurrentPlayerWeapon() const {
    MainCharacter* mc = MainCharacter::Instance();
    return mc && mc->CurrentWeapon ? mc->CurrentWeapon->Settings() : nullptr;
}

void WeaponManager::NotifyplayerGetNewWeapon() {
    WeaponSettings* current = CurrentPlayerWeapon();
    // The weapon in hand goes before the saved id, so a repeated call with the same weapon in hand
    // picks the same next one instead of skipping ahead.
    int currentId = current ? current->id : Brantik::SaveManager::currentSave.currentWeaponID;
    WeaponSettings* next = GetPlayerWeapon(currentId + 1);
    // Past the end of the list there is nothing to gain, and the save stays untouched.
    if (!next) return;
    Brantik::SaveManager::currentSave.currentWeaponID = next->id;
    Brantik::SaveManager::SaveGame();
}

}  // namespace Tarvo

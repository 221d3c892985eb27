#pragma once
// Turns the saved weapon id into the weapon in the main character's hand, and knows which weapon of
// the progression comes next.

#include <vector>

#include "kit/Singleton.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Tarvo {

class WeaponSettings;

class WeaponManager : public Brantik::Singleton<WeaponManager> {
public:
    // Equips the main character: the forced id (written to the save) or the saved one.
    void InitPlayerWeapon();
    // None for an id not below the number of weapons; otherwise the first entry with that id, or the
    // first entry when none has it.
    WeaponSettings* GetPlayerWeapon(int id) const;
    // Moves the save to the next weapon (and saves); nothing after the last one.
    void NotifyplayerGetNewWeapon();
    // The settings of the weapon the main character holds.
    WeaponSettings* CurrentPlayerWeapon() const;
    WeaponSettings* NextPlayerWeapon() const { return nextPlayerWeapon; }

    void OnFirstFrame() override { InitPlayerWeapon(); }
    static void Describe(eng::TypeBuilder<WeaponManager>& t);

    std::vector<WeaponSettings*> gameWeapons;
    bool forceWeaponID = false;
    int weaponIDToForce = 0;

private:
    WeaponSettings* nextPlayerWeapon = nullptr;
};

}  // namespace Tarvo

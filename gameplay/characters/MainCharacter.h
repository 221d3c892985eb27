#pragma once
// The player's character: shot in the enemy shoot sequence, a light pulse on every hit, a death that
// fails the level with "YOU LOSE", and the weapon of the progression in its hand.

#include "gameplay/characters/Character.h"
#include "platform/core/WorldInstance.h"

namespace Tarvo {

class WeaponSettings;

class MainCharacter : public Character {
public:
    static MainCharacter* Instance() { return eng::WorldInstance<MainCharacter>::Get(); }

    // Raised when the main character is shot in the enemy shoot sequence.
    eng::Action OnGetShot;

    // OnGetShot, then CurrentAction = GetShot, which silences every chair behaviour.
    void GetShot();
    void Hit(int damages) override;
    // The character's death, then (on every call) Dead, a standstill, the level failed with
    // "YOU LOSE" and a Failure pulse.
    void Die() override;
    // Copies the weapon template into the model's weapon hand and makes it the current weapon.
    void InitWeapon(WeaponSettings* weaponSettings);

    void OnCreate() override;
    static void Describe(eng::TypeBuilder<MainCharacter>& t);

protected:
    // The animation controller goes back to its default state; the body is not put to sleep.
    void OnCharacterDestroyed() override;

private:
};

}  // namespace Tarvo

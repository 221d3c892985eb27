/*
 * Extends the shared character with what only the player needs: one instance per world, a death
 * that fails the level, vibration, and a weapon instantiated from settings. The instance is
 * claimed on creation and released in the destruction step. Hits and deaths run the base behaviour
 * first and add the player's consequences after it.
 */
#include "gameplay/characters/MainCharacter.h"

#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/combat/WeaponSettings.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "kit/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Assert.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Haptics.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo {

void MainCharacter::Describe(eng::TypeBuilder<MainCharacter>& t) {
    t.Base<Character>().Method("GetShot", &MainCharacter::GetShot);
}

void MainCharacter::OnCreate() {
    Character::OnCreate();
    eng::WorldInstance<MainCharacter>::Claim(GetWorld(), this);
}

void MainCharacter::GetShot() {
    OnGetShot.Invoke();
    // Set after the listeners have run, so they still see the action that was current at the shot,
    // and an action one of them sets is overwritten.
    CurrentAction = CharacterAction::GetShot;
}

void MainCharacter::Hit(int damages) {
    // A fatal hit reaches Die() inside this call, so the light pulse comes after the death's own
    // effects.
    Character::Hit(damages);
    eng::Haptics::Play(eng::HapticKind::ImpactLight);
}

void MainCharacter::Die() {
    Character::Die();
    CurrentAction = CharacterAction::Dead;
    // The standstill applies even when the level is already decided, because the return below
    // comes after it.
    SetVelocity({});
    // A death after the level was decided (a late shot after a win) changes nothing of it.
    Brantik::GameManager* gm = Brantik::GameManager::Current();
    // Without a game manager the death counts as undecided and still fails the level.
    if (gm && gm->LevelHasEnded()) return;
    if (LevelManager_Tarvo* lm = LevelManager_Tarvo::Instance())
        lm->NotifyLevelFailed("YOU LOSE");
    else
        eng::Log::Warning("level", "the main character died with no level manager loaded");
    eng::Haptics::Play(eng::HapticKind::Failure);
}

void MainCharacter::InitWeapon(WeaponSettings* weaponSettings) {
    if (!weaponSettings) {
        eng::Log::Warning("weapon", "no weapon settings for the main character");
        return;
    }
    // The body finds its model on its own first frame; the weapon manager may come first.
    Character_Model* model =
        _body->Model ? _body->Model : _body->GetObject().GetComponentInChildren<Character_Model>(true);
    ENG_ASSERT(model, "a character's body holds its model");
    eng::Object* hand = model->WeaponHandler();
    eng::World& world = GetWorld();
    eng::ContentLibrary* content = world.Content();
    eng::Object* copy = content ? content->Instantiate(world, weaponSettings->weaponTemplate, hand) : nullptr;
    // Any failure to make the copy leaves the character with no current weapon, not with the
    // previous one.
    CurrentWeapon = copy ? copy->GetComponentInChildren<Weapon>(true) : nullptr;
}

void MainCharacter::OnCharacterDestroyed() {
    if (_animator) _animator->Reset();
    // Gives back the slot claimed in OnCreate, so Instance() does not go on returning a destroyed
    // character.
    eng::WorldInstance<MainCharacter>::Release(GetWorld(), this);
}

}  // namespace Tarvo

#include "gameplay/characters/MainCharacter.h"

#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/combat/WeaponSettings.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "kit/GameManager.h"
#include "platform/anim/Animator.h"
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
    instance = this;
}

void MainCharacter::GetShot() {
    OnGetShot.Invoke();
    CurrentAction = CharacterAction::GetShot;
}

void MainCharacter::Hit(int damages) {
    Character::Hit(damages);
    eng::Haptics::Play(eng::HapticKind::ImpactLight);
}

void MainCharacter::Die() {
    Character::Die();
    CurrentAction = CharacterAction::Dead;
    SetVelocity({});
    // A death after the level was decided (a late shot after a win) changes nothing of it.
    Brantik::GameManager* gm = Brantik::GameManager::Current();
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
    eng::Object* hand = _body && _body->Model ? _body->Model->WeaponHandler() : nullptr;
    if (!hand && _body) {
        // The body finds its model on its own first frame; the weapon manager may come first.
        if (auto* model = _body->GetObject().GetComponentInChildren<Character_Model>(true))
            hand = model->WeaponHandler();
    }
    if (!hand) {
        eng::Log::Warning("weapon", GetObject().Name() + " has no weapon hand");
        return;
    }
    eng::World& world = GetWorld();
    eng::ContentLibrary* content = world.Content() ? world.Content() : eng::ContentLibrary::Current();
    eng::Object* copy = content ? content->Instantiate(world, weaponSettings->weaponTemplate, hand) : nullptr;
    CurrentWeapon = copy ? copy->GetComponentInChildren<Weapon>(true) : nullptr;
}

void MainCharacter::OnCharacterDestroyed() {
    if (_animator) _animator->Reset();
    if (instance == this) instance = nullptr;
}

}  // namespace Tarvo

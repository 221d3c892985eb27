/*
 * Enters the gameplay types in the engine's type registry, each under a text name, so that they
 * can be found by that name. One call does it all: the kit's types first, then the gameplay
 * components and assets, and last the content rules. The names are literals of their own, so
 * renaming a class does not change the name it is registered under. The function keeps no state,
 * and a second call would repeat every step.
 */
#include "gameplay/RegisterTypes.h"

#include "gameplay/characters/Character.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/Character_HitFeedback.h"
#include "gameplay/characters/FacesAnimations.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/CombatContentRules.h"
#include "gameplay/combat/EndLevelSequence.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyBehaviours.h"
#include "gameplay/combat/EnemyGroup.h"
#include "gameplay/combat/EnemyReachRules.h"
#include "gameplay/combat/EnemyShootSequence.h"
#include "gameplay/combat/Explosive.h"
#include "gameplay/combat/Glass.h"
#include "gameplay/combat/TapFastSequence.h"
#include "gameplay/combat/TauntSequence.h"
#include "gameplay/combat/Trigger.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/combat/WeaponManager.h"
#include "gameplay/combat/WeaponSettings.h"
#include "gameplay/level/LevelLayout.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "gameplay/player/Chair.h"
#include "gameplay/player/Character_ChairRiding.h"
#include "gameplay/player/Character_ChairShooting.h"
#include "gameplay/player/Character_EndLevelSequence.h"
#include "gameplay/player/Character_RunToChairTransition.h"
#include "gameplay/player/Character_RunWithChair.h"
#include "gameplay/player/Followers.h"
#include "gameplay/player/InputReaders.h"
#include "kit/RegisterTypes.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo::gameplay {

void RegisterTypes() {
    // The kit registers its own types, so a type from there belongs in this list only if that call
    // does not cover it.
    Brantik::RegisterTypes();

    // EnemyBehaviour is described for the behaviours built on it; content never makes one.
    eng::TypeRegistry::RegisterComponent<Character>("Character");
    // On creation this one looks for a Character on its own object or above it, and asserts that
    // it found one.
    eng::TypeRegistry::RegisterComponent<CharacterComponent>("CharacterComponent");
    eng::TypeRegistry::RegisterComponent<Character_Body>("Character_Body");
    eng::TypeRegistry::RegisterComponent<Character_Model>("Character_Model");
    eng::TypeRegistry::RegisterComponent<Character_HitFeedback>("Character_HitFeedback");
    // An asset, not a component: it holds the face materials that a Character reaches through its
    // faces field, and sits on no object itself.
    eng::TypeRegistry::RegisterAsset<FacesAnimations>("FacesAnimations");
    eng::TypeRegistry::RegisterComponent<MainCharacter>("MainCharacter");
    eng::TypeRegistry::RegisterComponent<EndLevelSequence>("EndLevelSequence");
    eng::TypeRegistry::RegisterComponent<Enemy>("Enemy");
    // The enemy behaviours are registered one by one under their full names. A new one needs its
    // own line here, as the base they share is not registered for them.
    eng::TypeRegistry::RegisterComponent<Enemy_ChairMove>("Enemy_ChairMove");
    eng::TypeRegistry::RegisterComponent<Enemy_Dive>("Enemy_Dive");
    eng::TypeRegistry::RegisterComponent<Enemy_MoveToPoint>("Enemy_MoveToPoint");
    eng::TypeRegistry::RegisterComponent<Enemy_ShootPlayer>("Enemy_ShootPlayer");
    eng::TypeRegistry::RegisterComponent<Enemy_FollowPath>("Enemy_FollowPath");
    eng::TypeRegistry::RegisterComponent<EnemyGroup>("EnemyGroup");
    eng::TypeRegistry::RegisterComponent<EnableRandomEnemyGroup>("EnableRandomEnemyGroup");
    eng::TypeRegistry::RegisterComponent<EnemyShootSequence>("EnemyShootSequence");
    eng::TypeRegistry::RegisterComponent<Explosive>("Explosive");
    eng::TypeRegistry::RegisterComponent<Extinguisher>("Extinguisher");
    eng::TypeRegistry::RegisterComponent<Glass>("Glass");
    eng::TypeRegistry::RegisterComponent<TapFastSequence>("TapFastSequence");
    eng::TypeRegistry::RegisterComponent<TauntSequence>("TauntSequence");
    eng::TypeRegistry::RegisterComponent<Trigger>("Trigger");
    eng::TypeRegistry::RegisterComponent<SphereTrigger>("SphereTrigger");
    eng::TypeRegistry::RegisterComponent<CollisionCheck>("CollisionCheck");
    eng::TypeRegistry::RegisterComponent<CollisionTrigger>("CollisionTrigger");
    // The other asset of the list besides FacesAnimations; the remaining calls register
    // components. Choosing the wrong call would enter the type as the wrong sort of thing.
    eng::TypeRegistry::RegisterAsset<WeaponSettings>("WeaponSettings");
    eng::TypeRegistry::RegisterComponent<Weapon>("Weapon");
    eng::TypeRegistry::RegisterComponent<Bullet>("Bullet");
    eng::TypeRegistry::RegisterComponent<WeaponManager>("WeaponManager");
    // A component type, not GameManager's method of the same name.
    eng::TypeRegistry::RegisterComponent<LevelStart>("LevelStart");
    eng::TypeRegistry::RegisterComponent<LevelEnd>("LevelEnd");
    eng::TypeRegistry::RegisterComponent<EndLevelManager>("EndLevelManager");
    eng::TypeRegistry::RegisterComponent<Secretary>("Secretary");
    eng::TypeRegistry::RegisterComponent<LDModule>("LDModule");
    eng::TypeRegistry::RegisterComponent<ModulesManager>("ModulesManager");
    eng::TypeRegistry::RegisterComponent<LevelManager_Tarvo>("LevelManager_Tarvo");
    eng::TypeRegistry::RegisterComponent<Chair>("Chair");
    eng::TypeRegistry::RegisterComponent<ChairShootingAbility>("ChairShootingAbility");
    eng::TypeRegistry::RegisterComponent<Character_ChairRiding>("Character_ChairRiding");
    eng::TypeRegistry::RegisterComponent<Character_ChairShooting>("Character_ChairShooting");
    eng::TypeRegistry::RegisterComponent<Character_EndLevelSequence>("Character_EndLevelSequence");
    eng::TypeRegistry::RegisterComponent<Character_RunToChairTransition>("Character_RunToChairTransition");
    eng::TypeRegistry::RegisterComponent<Character_RunWithChair>("Character_RunWithChair");
    // The Brantik types lose their namespace in the registered name: Brantik::Path goes in as
    // "Path". A gameplay type called Path would therefore want the same name, although C++ keeps
    // the two classes apart.
    eng::TypeRegistry::RegisterComponent<Brantik::FollowTarget>("FollowTarget");
    eng::TypeRegistry::RegisterComponent<Brantik::FollowTargetRotation>("FollowTargetRotation");
    eng::TypeRegistry::RegisterComponent<Brantik::PathNode>("PathNode");
    eng::TypeRegistry::RegisterComponent<Brantik::Path>("Path");
    // No Brantik prefix here: this class is found from the Tarvo namespaces, unlike its
    // neighbours.
    eng::TypeRegistry::RegisterComponent<CameraManager>("CameraManager");
    eng::TypeRegistry::RegisterComponent<Brantik::Input_DeltaSwipeX>("Input_DeltaSwipeX");
    eng::TypeRegistry::RegisterComponent<Brantik::Input_HorizontalStick>("Input_HorizontalStick");
    eng::TypeRegistry::RegisterComponent<InGameJoystick>("InGameJoystick");

    // Both sets of rules go in after the types, so a type they look up in the registry is already
    // there.
    AddCombatContentRules();
    AddEnemyReachRules();
}

}  // namespace Tarvo::gameplay

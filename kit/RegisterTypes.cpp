/*
 * Fills the type registry with the kit's types, each under a text name, on top of what the
 * platform registers for itself. Components, records and assets go through separate calls, chosen
 * by what the type is. The function takes no input and returns nothing; its whole effect is on the
 * registry and on the content rules added at the end. A new kit type that content should be able
 * to make needs its own line here.
 */
#include "kit/RegisterTypes.h"

#include "kit/FXManager.h"
#include "kit/GameManager.h"
#include "kit/KitContentRules.h"
#include "kit/LevelGenerator.h"
#include "kit/LevelManager.h"
#include "kit/Loader.h"
#include "kit/MotionHelpers.h"
#include "kit/Pool.h"
#include "kit/SkinSetters.h"
#include "kit/Skins.h"
#include "kit/Sounds.h"
#include "kit/ui/Screen.h"
#include "kit/ui/UIButton.h"
#include "kit/ui/UIManager.h"
#include "platform/RegisterTypes.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

// The platform's types go in first, then the kit's, and the content rules come last, when every
// type named here is already registered.
void RegisterTypes() {
    eng::RegisterTypes();

    // GameBehaviour and Sequence are described for the types built on them; content never makes one.
    eng::TypeRegistry::RegisterComponent<FXManager>("FXManager");
    eng::TypeRegistry::RegisterComponent<FXSpawner>("FXSpawner");
    eng::TypeRegistry::RegisterComponent<GameManager>("GameManager");
    eng::TypeRegistry::RegisterComponent<LevelGenerator>("LevelGenerator");
    eng::TypeRegistry::RegisterComponent<LevelManager>("LevelManager");
    // The text name leaves out the namespace: Quillane::Loader is plain "Loader". Names therefore
    // have to be unique across all the namespaces used here, not just within one.
    eng::TypeRegistry::RegisterComponent<Quillane::Loader>("Loader");
    // The leading :: picks the type from the global namespace, even if Brantik should gain one of
    // the same name.
    eng::TypeRegistry::RegisterComponent<::TweenAxisMove>("TweenAxisMove");
    eng::TypeRegistry::RegisterComponent<::TweenPosition>("TweenPosition");
    eng::TypeRegistry::RegisterComponent<::TweenPositionPulse>("TweenPositionPulse");
    eng::TypeRegistry::RegisterComponent<::TweenPulse>("TweenPulse");
    eng::TypeRegistry::RegisterComponent<::TweenRotation>("TweenRotation");
    eng::TypeRegistry::RegisterComponent<::JerseyBoneBreaker>("JerseyBoneBreaker");
    eng::TypeRegistry::RegisterComponent<TweenAxisMoveLimit>("TweenAxisMoveLimit");
    eng::TypeRegistry::RegisterComponent<RotateOverTime>("RotateOverTime");
    eng::TypeRegistry::RegisterComponent<LookAtCamera>("LookAtCamera");
    eng::TypeRegistry::RegisterComponent<UIFaceToCamera>("UIFaceToCamera");
    eng::TypeRegistry::RegisterComponent<PositionToMatVector>("PositionToMatVector");
    eng::TypeRegistry::RegisterComponent<AddForceOnEnable>("AddForceOnEnable");
    eng::TypeRegistry::RegisterComponent<EnableRandomChild>("EnableRandomChild");
    eng::TypeRegistry::RegisterComponent<BalloonLine>("BalloonLine");
    eng::TypeRegistry::RegisterComponent<Comments>("Comments");
    eng::TypeRegistry::RegisterComponent<DesignViewMarker>("DesignViewMarker");
    // Pool is a plain struct and not a Component, so it is registered as a record. It is the
    // element type of the `pools` list in PoolManager.
    eng::TypeRegistry::RegisterRecord<Pool>("Pool");
    eng::TypeRegistry::RegisterComponent<PoolManager>("PoolManager");
    eng::TypeRegistry::RegisterComponent<SkinItemColor>("SkinItemColor");
    eng::TypeRegistry::RegisterComponent<SkinItemCustomParam>("SkinItemCustomParam");
    eng::TypeRegistry::RegisterComponent<SkinItemCustomHDRParam>("SkinItemCustomHDRParam");
    eng::TypeRegistry::RegisterComponent<SkinItemLightColor>("SkinItemLightColor");
    eng::TypeRegistry::RegisterComponent<SkinItemReplaceMaterial>("SkinItemReplaceMaterial");
    eng::TypeRegistry::RegisterComponent<SkinItemReplaceTexture>("SkinItemReplaceTexture");
    eng::TypeRegistry::RegisterComponent<SkinManager>("SkinManager");
    eng::TypeRegistry::RegisterComponent<SkinModules>("SkinModules");
    eng::TypeRegistry::RegisterComponent<SetRandomMaterial>("SetRandomMaterial");
    eng::TypeRegistry::RegisterComponent<AssignRandomColorAtStart>("AssignRandomColorAtStart");
    eng::TypeRegistry::RegisterComponent<Tarvo::SkinSetter>("SkinSetter");
    // The one asset in this list; its neighbours are components.
    eng::TypeRegistry::RegisterAsset<Tarvo::MeshRendSkins>("MeshRendSkins");
    eng::TypeRegistry::RegisterComponent<Tarvo::SetRandomMeshRendSkin>("SetRandomMeshRendSkin");
    eng::TypeRegistry::RegisterComponent<Tarvo::AudioClipList>("AudioClipList");
    eng::TypeRegistry::RegisterComponent<Tarvo::PlaySound>("PlaySound");
    eng::TypeRegistry::RegisterComponent<Tarvo::PlaySoundOnFXDeath>("PlaySoundOnFXDeath");
    eng::TypeRegistry::RegisterComponent<Screen>("Screen");
    eng::TypeRegistry::RegisterComponent<UIButton>("UIButton");
    eng::TypeRegistry::RegisterComponent<UIManager>("UIManager");

    // Kept after the registrations, so the rules are added to a registry that already knows the
    // kit's types.
    AddKitContentRules();
}

}  // namespace Brantik

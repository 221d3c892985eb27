/*
 * Sets looks while objects are being created: a skin setter hands its number to the skin manager,
 * and the random component draws one material from a list asset, with the same draw deciding about
 * hair.
 */
#include "kit/SkinSetters.h"

#include "kit/Skins.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"

namespace Tarvo {

void SkinSetter::Describe(eng::TypeBuilder<SkinSetter>& t) {
    t.Field("skin", &SkinSetter::skin);
}

void SkinSetter::OnCreate() {
    // Without a manager nothing happens here; SkinManager::OnCreate finds the setter later.
    if (Brantik::SkinManager* manager = Brantik::SkinManager::Instance()) manager->SetSkins(skin);
}

void MeshRendSkins::Describe(eng::TypeBuilder<MeshRendSkins>& t) {
    t.Field("mats", &MeshRendSkins::mats);
}

void SetRandomMeshRendSkin::Describe(eng::TypeBuilder<SetRandomMeshRendSkin>& t) {
    t.Field("smr_model", &SetRandomMeshRendSkin::smr_model)
        .Required()
        .Field("skinsMats", &SetRandomMeshRendSkin::skinsMats)
        .Field("hair", &SetRandomMeshRendSkin::hair);
}

void SetRandomMeshRendSkin::OnCreate() {
    if (!skinsMats || skinsMats->mats.empty()) return;
    int r = eng::Random::Range(0, static_cast<int>(skinsMats->mats.size()));
    // Counted from 0: with six materials, draws 4 and 5 show the hair.
    if (r > 3 && hair) hair->SetActive(true);  // not every model has hair
    smr_model->SetSharedMaterial(skinsMats->mats[static_cast<size_t>(r)]);
}

}  // namespace Tarvo

/*
 * Applies a skin number to the level's materials, lights, renderers and textures, and tells
 * listeners about it. SkinManager::OnCreate first applies the skins of setters that already exist;
 * its first frame may then choose another from the saved level. Each choice goes through SetSkins,
 * which records the number, updates the items list by list and raises OnSkinApplied last.
 * SkinModules listens to that event to switch whole objects, and two small components pick random
 * looks without the manager.
 */
#include "kit/Skins.h"

#include <cmath>
#include <vector>

#include "kit/SaveManager.h"
#include "kit/SkinSetters.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"

namespace Brantik {

void SkinItemColor::Describe(eng::TypeBuilder<SkinItemColor>& t) {
    t.Field("mat", &SkinItemColor::mat).Field("skins", &SkinItemColor::skins);
}
void SkinItemCustomParam::Describe(eng::TypeBuilder<SkinItemCustomParam>& t) {
    t.Field("mat", &SkinItemCustomParam::mat)
        .Field("param", &SkinItemCustomParam::param)
        .Field("skins", &SkinItemCustomParam::skins);
}
void SkinItemLightColor::Describe(eng::TypeBuilder<SkinItemLightColor>& t) {
    t.Field("lightItem", &SkinItemLightColor::lightItem)
        .Field("skins", &SkinItemLightColor::skins)
        .Field("shadowStrengths", &SkinItemLightColor::shadowStrengths);
}
void SkinItemReplaceMaterial::Describe(eng::TypeBuilder<SkinItemReplaceMaterial>& t) {
    t.Field("mr", &SkinItemReplaceMaterial::mr).Field("mats", &SkinItemReplaceMaterial::mats);
}
void SkinItemReplaceTexture::Describe(eng::TypeBuilder<SkinItemReplaceTexture>& t) {
    t.Field("mat", &SkinItemReplaceTexture::mat).Field("texs", &SkinItemReplaceTexture::texs);
}

// The list is stored in the current world under the local struct's type, so adding, removing and
// raising must happen with the same world current to reach the same list.
eng::CallbackList<int>& SkinManager::OnSkinApplied() {
    struct SkinsApplied {
        eng::CallbackList<int> list;
    };
    return eng::World::Current().Local<SkinsApplied>().list;
}

void SkinManager::Describe(eng::TypeBuilder<SkinManager>& t) {
    t.Field("skinItems", &SkinManager::skinItems)
        .Field("skinItemsCustomParam", &SkinManager::skinItemsCustomParam)
        .Field("skinItemsCustomHDRParam", &SkinManager::skinItemsCustomHDRParam)
        .Field("skinItemsLightColor", &SkinManager::skinItemsLightColor)
        .Field("skinItemsReplaceMaterialParam", &SkinManager::skinItemsReplaceMaterialParam)
        .Field("skinItemsReplaceTextureParam", &SkinManager::skinItemsReplaceTextureParam)
        .Field("changeSkin", &SkinManager::changeSkin)
        .Field("changeSkinEveryLevel", &SkinManager::changeSkinEveryLevel);
}

void SkinManager::MissingEntry(const eng::Component& item, int skinIndex) {
    // One flag serves the whole manager: after the first missing entry, other items and later
    // skins stay silent too.
    if (warned) return;
    warned = true;
    eng::Log::Warning("skins", "the skin item on " + item.GetObject().Name() + " has no entry for skin " +
                                   std::to_string(skinIndex) + "; it keeps its look");
}

void SkinManager::SetSkins(int skinIndex) {
    // Set before the items and the event, so a listener that reads CurrentSkinIndex sees the new
    // skin. The number is kept even when no item has an entry for it.
    currentSkinIndex = skinIndex;
    // Guards each index below, refusing negative numbers as well as those past the end; generic
    // because the lists hold different types.
    auto at = [skinIndex](const auto& list) {
        return skinIndex >= 0 && skinIndex < static_cast<int>(list.size());
    };
    for (SkinItemColor* item : skinItems) {
        // An empty place in the list or an item without a target is passed over without a warning.
        if (!item || !item->mat) continue;
        if (!at(item->skins)) {
            MissingEntry(*item, skinIndex);
            continue;
        }
        item->mat->SetMainColor(item->skins[static_cast<size_t>(skinIndex)]);
    }
    // Serves both lists, since an HDR item is also a SkinItemCustomParam; returning here skips
    // just the one item.
    auto custom = [&](SkinItemCustomParam* item) {
        if (!item || !item->mat) return;
        if (!at(item->skins)) return MissingEntry(*item, skinIndex);
        item->mat->SetColor("_" + item->param, item->skins[static_cast<size_t>(skinIndex)]);
    };
    for (SkinItemCustomParam* item : skinItemsCustomParam) custom(item);
    for (SkinItemCustomHDRParam* item : skinItemsCustomHDRParam) custom(item);
    for (SkinItemLightColor* item : skinItemsLightColor) {
        if (!item || !item->lightItem) continue;
        // Both lists must reach the skin, or the light would mix one skin's colour with another's
        // shadow strength.
        if (!at(item->skins) || !at(item->shadowStrengths)) {
            MissingEntry(*item, skinIndex);
            continue;
        }
        item->lightItem->color = item->skins[static_cast<size_t>(skinIndex)];
        item->lightItem->shadowStrength = item->shadowStrengths[static_cast<size_t>(skinIndex)];
    }
    for (SkinItemReplaceMaterial* item : skinItemsReplaceMaterialParam) {
        if (!item || !item->mr) continue;
        if (!at(item->mats)) {
            MissingEntry(*item, skinIndex);
            continue;
        }
        item->mr->SetSharedMaterial(item->mats[static_cast<size_t>(skinIndex)]);
    }
    for (SkinItemReplaceTexture* item : skinItemsReplaceTextureParam) {
        if (!item || !item->mat) continue;
        if (!at(item->texs)) {
            MissingEntry(*item, skinIndex);
            continue;
        }
        item->mat->SetTexture("_MainTex", std::string_view(item->texs[static_cast<size_t>(skinIndex)]));
    }
    OnSkinApplied().Invoke(skinIndex);
}

int SkinManager::SkinForLevel(int level, int everyLevels, int differentColors) {
    // Zero colours would make the remainder below undefined, so unusable settings give skin 0.
    if (differentColors <= 0 || everyLevels <= 0) return 0;
    // With 5 levels per skin and 4 colours, level 7 gives block 1 and skin 2, level 12 gives skin
    // 3, level 17 skin 1, and level 22 wraps round to skin 0.
    int a = static_cast<int>(std::floor(static_cast<double>(level) / static_cast<double>(everyLevels)));
    int i = a % differentColors;
    // Skins 1, 2 and 3 come in the order 2, 3, 1.
    if (i == 1)
        i = 2;
    else if (i == 2)
        i = 3;
    else if (i == 3)
        i = 1;
    return i;
}

void SkinManager::OnCreate() {
    Singleton::OnCreate();
    // A second manager is already being removed at this point and must not apply skins.
    if (Instance() != this) return;
    // With several setters each skin is applied in turn, so the last one found stays.
    std::vector<Tarvo::SkinSetter*> setters;
    GetWorld().FindObjectsOfType(setters);
    // In tree order, as their own creation would have applied them with the manager already there.
    for (Tarvo::SkinSetter* setter : setters) SetSkins(setter->skin);
}

void SkinManager::OnFirstFrame() {
    // The first colour item sets how many skins there are, so without it the skin is left as the
    // setters made it.
    if (skinItems.empty() || !skinItems[0]) return;
    differentColorsCount = static_cast<int>(skinItems[0]->skins.size());
    currentLevel = SaveManager::currentSave().level;
    if (!changeSkin) return;
    // With a new skin every level, level 1 would give block 1 and so skin 2; the call after this
    // one puts it back to 0, and listeners hear both.
    SetSkins(SkinForLevel(currentLevel, changeSkinEveryLevel, differentColorsCount));
    // The first level always shows skin 0, whatever the formula gave.
    if (currentLevel == 1) SetSkins(0);
}

void SkinModules::Describe(eng::TypeBuilder<SkinModules>& t) {
    t.Field("parents", &SkinModules::parents);
}

// All objects start hidden, so none shows before the skin is settled.
void SkinModules::OnCreate() {
    for (eng::Object* p : parents)
        if (p) p->SetActive(false);
    SkinManager::OnSkinApplied().Add(this, &SkinModules::SkinManager_OnSkinApplied);
}

void SkinModules::OnDestroy() {
    // Without this the list would still call a component that is gone.
    SkinManager::OnSkinApplied().Remove(this, &SkinModules::SkinManager_OnSkinApplied);
}

void SkinModules::OnFirstFrame() {
    // Set first, so a manager whose first frame comes later still reaches Show through the event.
    showing = true;
    Show(SkinManager::Instance() ? SkinManager::Instance()->CurrentSkinIndex() : 0);
}

void SkinModules::SkinManager_OnSkinApplied(int skinIndex) {
    // Before the first frame the first frame shows it.
    if (showing) Show(skinIndex);
}

void SkinModules::Show(int skinIndex) {
    // A skin without an object of its own hides them all: with three parents, skin 5 leaves none
    // active.
    for (size_t i = 0; i < parents.size(); ++i)
        if (parents[i]) parents[i]->SetActive(static_cast<int>(i) == skinIndex);
}

void SetRandomMaterial::Describe(eng::TypeBuilder<SetRandomMaterial>& t) {
    t.Field("smr_model", &SetRandomMaterial::smr_model).Required().Field("mats", &SetRandomMaterial::mats);
}

void SetRandomMaterial::OnCreate() {
    // An empty list leaves the renderer's material as it is, and there would be nothing to draw
    // from.
    if (mats.empty()) return;
    smr_model->SetSharedMaterial(
        mats[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(mats.size())))]);
}

void AssignRandomColorAtStart::Describe(eng::TypeBuilder<AssignRandomColorAtStart>& t) {
    t.Field("mr", &AssignRandomColorAtStart::mr).Required();
}

void AssignRandomColorAtStart::OnFirstFrame() {
    // Hue and value are separate draws; saturation stays at 0.8 and alpha at 1.
    float h = eng::Random::Value();
    float v = eng::Random::Value();
    mr->GetMaterial().SetMainColor(eng::Color::FromHSV(h, 0.8f, v, 1.0f));
}

void SkinItemCustomHDRParam::Describe(eng::TypeBuilder<SkinItemCustomHDRParam>& t) {
    // Adds no fields of its own; mat, param and skins are described by the base.
    t.Base<SkinItemCustomParam>();
}

}  // namespace Brantik

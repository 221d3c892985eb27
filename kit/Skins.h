#pragma once
// Colour schemes of a level: the skin manager gives every skinnable item its entry for the skin of the
// level (the look changes every few levels); small components give single objects a random look. The
// game's own skin components are in kit/SkinSetters.h.

#include <string>
#include <vector>

#include "kit/Singleton.h"
#include "platform/core/Callbacks.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Light;
class Material;
class Renderer;
}  // namespace eng

namespace Brantik {

// Items: a target and one entry per skin (entry i belongs to skin i).
class SkinItemColor : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<SkinItemColor>& t);
    eng::Material* mat = nullptr;
    std::vector<eng::Color> skins;
};

class SkinItemCustomParam : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<SkinItemCustomParam>& t);
    eng::Material* mat = nullptr;
    std::string param;  // the colour property is "_" + param
    std::vector<eng::Color> skins;
};

class SkinItemCustomHDRParam : public SkinItemCustomParam {
public:
    static void Describe(eng::TypeBuilder<SkinItemCustomHDRParam>& t);
};

class SkinItemLightColor : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<SkinItemLightColor>& t);
    eng::Light* lightItem = nullptr;
    std::vector<eng::Color> skins;
    std::vector<float> shadowStrengths;
};

class SkinItemReplaceMaterial : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<SkinItemReplaceMaterial>& t);
    eng::Renderer* mr = nullptr;
    std::vector<eng::Material*> mats;
};

class SkinItemReplaceTexture : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<SkinItemReplaceTexture>& t);
    eng::Material* mat = nullptr;
    std::vector<std::string> texs;  // picture names
};

class SkinManager : public Singleton<SkinManager> {
public:
    // Gives every item its entry `skinIndex` and makes it the current skin. An item without that
    // entry is left as it is, with a warning once.
    void SetSkins(int skinIndex);
    int CurrentSkinIndex() const { return currentSkinIndex; }
    // The formula's skin for a level: a block of changeSkinEveryLevel levels per skin, with skins 1, 2
    // and 3 shown in the order 2, 3, 1 (the first level then shows skin 0 regardless).
    static int SkinForLevel(int level, int everyLevels, int differentColors);

    // Raised with the skin each time one is applied, so what shows a skin follows whichever order
    // the components come up in.
    static eng::CallbackList<int>& OnSkinApplied();

    // A skin setter created before the manager has found none to ask; the manager takes its skin.
    void OnCreate() override;
    void OnFirstFrame() override;
    static void Describe(eng::TypeBuilder<SkinManager>& t);

    std::vector<SkinItemColor*> skinItems;
    std::vector<SkinItemCustomParam*> skinItemsCustomParam;
    std::vector<SkinItemCustomHDRParam*> skinItemsCustomHDRParam;
    std::vector<SkinItemLightColor*> skinItemsLightColor;
    std::vector<SkinItemReplaceMaterial*> skinItemsReplaceMaterialParam;
    std::vector<SkinItemReplaceTexture*> skinItemsReplaceTextureParam;
    bool changeSkin = false;
    int changeSkinEveryLevel = 5;

private:
    void MissingEntry(const eng::Component& item, int skinIndex);
    int currentLevel = 1;
    int differentColorsCount = 0;
    int currentSkinIndex = 0;
    bool warned = false;
};

// One object per skin; only the current skin's is shown, from the first frame on, also when the
// manager applies its skin later.
class SkinModules : public eng::Component {
public:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;
    static void Describe(eng::TypeBuilder<SkinModules>& t);
    std::vector<eng::Object*> parents;

private:
    void SkinManager_OnSkinApplied(int skinIndex);
    void Show(int skinIndex);
    bool showing = false;
};

// A random material out of a list, on creation.
class SetRandomMaterial : public eng::Component {
public:
    void OnCreate() override;
    static void Describe(eng::TypeBuilder<SetRandomMaterial>& t);
    eng::Renderer* smr_model = nullptr;
    std::vector<eng::Material*> mats;
};

// A random bright colour on the renderer's own material, on the first frame.
class AssignRandomColorAtStart : public eng::Component {
public:
    void OnFirstFrame() override;
    static void Describe(eng::TypeBuilder<AssignRandomColorAtStart>& t);
    eng::Renderer* mr = nullptr;
};

}  // namespace Brantik

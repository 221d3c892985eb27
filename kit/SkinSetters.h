#pragma once
// The game's own skin components (the kit's skins are in kit/Skins.h): a skin chosen by the level's
// content at creation, and a random character material out of a list, some with hair.

#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Material;
class Object;
class Renderer;
}  // namespace eng

namespace Tarvo {

// Applies a skin when created (the skin manager's own choice replaces it on its first frame when the
// level decides the skin).
class SkinSetter : public eng::Component {
public:
    void OnCreate() override;
    static void Describe(eng::TypeBuilder<SkinSetter>& t);
    int skin = 0;
};

class MeshRendSkins : public eng::Asset {
public:
    static void Describe(eng::TypeBuilder<MeshRendSkins>& t);
    std::vector<eng::Material*> mats;
};

// A random character material; the materials after the first four come with hair.
class SetRandomMeshRendSkin : public eng::Component {
public:
    void OnCreate() override;
    static void Describe(eng::TypeBuilder<SetRandomMeshRendSkin>& t);
    eng::Renderer* smr_model = nullptr;
    MeshRendSkins* skinsMats = nullptr;
    eng::Object* hair = nullptr;
};

}  // namespace Tarvo

#pragma once
// The face materials of the characters that share them (a read-only settings asset).

#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/graphics/Material.h"

namespace Tarvo {

class FacesAnimations : public eng::Asset {
public:
    static void Describe(eng::TypeBuilder<FacesAnimations>& t);

    std::vector<eng::Material*> fightingFaceMaterials;
    std::vector<eng::Material*> victoryFaceMaterials;
    eng::Material* hurtFaceMaterial = nullptr;
};

}  // namespace Tarvo

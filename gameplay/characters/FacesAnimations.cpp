/*
 * Registers the shared face materials, two lists and one hurt face, under the field names by which
 * content fills them.
 */
#include "gameplay/characters/FacesAnimations.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo {

void FacesAnimations::Describe(eng::TypeBuilder<FacesAnimations>& t) {
    t.Field("fightingFaceMaterials", &FacesAnimations::fightingFaceMaterials)
        .Field("victoryFaceMaterials", &FacesAnimations::victoryFaceMaterials)
        .Field("hurtFaceMaterial", &FacesAnimations::hurtFaceMaterial);
}

}  // namespace Tarvo

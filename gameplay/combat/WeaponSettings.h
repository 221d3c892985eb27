#pragma once
// One weapon of the player's progression (a read-only settings asset).

#include <string>

#include "platform/core/Asset.h"
#include "platform/core/TemplateRef.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Tarvo {

class WeaponSettings : public eng::Asset {
public:
    static void Describe(eng::TypeBuilder<WeaponSettings>& t);

    int id = 0;
    eng::TemplateRef weaponTemplate;
    std::string backgroundImage;  // picture names
    std::string filledImage;
    int power = 1;
    float bulletSpeedNormal = 20.0f;
    float bulletSpeedSlowmo = 10.0f;
};

}  // namespace Tarvo

/*
 * Calls the registration function of each engine module in turn and keeps no state of its own, so
 * a repeated call reaches every module again and each has to cope with that itself.
 */
#include "platform/RegisterTypes.h"

#include "platform/anim/RegisterTypes.h"
#include "platform/audio/RegisterTypes.h"
#include "platform/camera/RegisterTypes.h"
#include "platform/canvas/RegisterTypes.h"
#include "platform/core/RegisterTypes.h"
#include "platform/fx/RegisterTypes.h"
#include "platform/graphics/RegisterTypes.h"
#include "platform/physics/RegisterTypes.h"

namespace eng {

void RegisterTypes() {
    core::RegisterTypes();
    physics::RegisterTypes();
    audio::RegisterTypes();
    anim::RegisterTypes();
    camera::RegisterTypes();
    graphics::RegisterTypes();
    canvas::RegisterTypes();
    fx::RegisterTypes();
}

}  // namespace eng

/*
 * Links a controller and its AimIK by a pointer on each side, set at creation and cleared at
 * destruction. The enable hooks only switch the blend state; the AimIK advances it whenever it
 * solves.
 */
#include "platform/anim/AimControllerComponent.h"

#include "platform/anim/AimIK.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void AimControllerComponent::Describe(TypeBuilder<AimControllerComponent>& t) {
    t.Field("ik", &AimControllerComponent::ik).Field("blendInTime", &AimControllerComponent::blendInTime);
}

void AimControllerComponent::OnCreate() {
    if (!ik) ik = GetObject().GetComponent<AimIK>();
    if (!ik) {
        Log::Warning("anim", "AimController on '" + GetObject().Name() + "': no AimIK to switch");
        return;
    }
    ik->controller = this;
}

void AimControllerComponent::OnEnable() {
    // Copied at each enable, so a new blendInTime counts from the next one.
    control.blendInTime = blendInTime;
    control.SetEnabled(true);
}

void AimControllerComponent::OnDisable() {
    control.SetEnabled(false);
}

void AimControllerComponent::OnDestroy() {
    // The AimIK may have been claimed by another controller since; that link stays.
    if (ik && ik->controller == this) ik->controller = nullptr;
    ik = nullptr;
}

}  // namespace eng

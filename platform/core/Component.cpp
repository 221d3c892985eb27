/*
 * Passes a component's requests on to the world of its object, which keeps the schedule and acts
 * on the enabled flag. The world is reached through the object, so a component must be attached
 * before these calls.
 */
#include "platform/core/Component.h"

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

World& Component::GetWorld() const { return object->GetWorld(); }

void Component::SetEnabled(bool on) {
    if (enabled == on || destroyed) return;
    // Stored before the world is told, so a hook run by that call already reads the new value from
    // Enabled().
    enabled = on;
    World& w = GetWorld();
    if (on)
        w.EnableIfReady(*this);
    else
        w.DisableIfLive(*this);
}

bool Component::IsActiveAndEnabled() const { return live; }

const std::string& Component::TypeName() const {
    static const std::string none;
    return typeDesc ? typeDesc->name : none;
}

DelayedCallHandle Component::WaitToExecute(InplaceFunction<void()> function, float delay, Clock clock) {
    return GetWorld().Schedule(this, std::move(function), delay, clock);
}

DelayedCallHandle Component::StartRoutine(InplaceFunction<bool(float)> step, Clock clock) {
    return GetWorld().ScheduleRoutine(this, std::move(step), clock);
}

void Component::CancelDelayedCall(DelayedCallHandle& handle) { GetWorld().Cancel(handle); }
void Component::CancelAllDelayedCalls() { GetWorld().CancelOwnedBy(this); }

}  // namespace eng

/*
 * Breaks a pane once. The trigger's enter event, or a direct call, reaches Break, which shows one
 * randomly picked broken version, plays the sound, switches off the trigger's object and schedules
 * the broken version for destruction.
 */
#include "combat/Glass.h"

#include "combat/Trigger.h"
#include "platform/core/EventStream.h"
#include "platform/core/Haptics.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/fx/AudioSourceComponent.h"

namespace Tarvo {

ENG_REGISTER_COMPONENT(Glass, "Glass");

void Glass::Describe(eng::TypeBuilder<Glass>& t) {
    t.Field("trigger", &Glass::trigger)
        .Field("glassShattereds", &Glass::glassShattereds)
        .Field("breakSound", &Glass::breakSound)
        .Method("Break", &Glass::Break);
}

void Glass::OnFirstFrame() {
    if (trigger) trigger->OnEnter.Add(this, &Glass::Trigger_OnEnter);
}

void Glass::OnDestroy() {
    if (trigger) trigger->OnEnter.Remove(this, &Glass::Trigger_OnEnter);
}

void Glass::Trigger_OnEnter(eng::Collider&) {
    Break();
}

void Glass::Break() {
    // Two bullets reported in one step would otherwise both shatter the pane.
    if (isBroken) return;
    // Set before the effects, so a call made from within one of them returns at once.
    isBroken = true;
    eng::Haptics::Play(eng::HapticKind::ImpactHeavy);
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("glass", {{"what", GetObject().Name()}});
    eng::Object* shattered = nullptr;
    if (!glassShattereds.empty()) {
        // Relies on the upper bound being excluded: three entries must give 0, 1 or 2.
        int index = eng::Random::Range(0, static_cast<int>(glassShattereds.size()));
        shattered = glassShattereds[static_cast<size_t>(index)];
    }
    // An empty list or a null entry only skips the broken version; the sound and the trigger still
    // follow.
    if (shattered) shattered->SetActive(true);
    if (breakSound) breakSound->Play();
    if (trigger) trigger->GetObject().SetActive(false);
    if (shattered) GetWorld().Destroy(*shattered, kShatteredLifetime);
}

}  // namespace Tarvo

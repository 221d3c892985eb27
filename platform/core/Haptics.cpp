/*
 * Play puts a pulse in a capped list, then reports it as an event and passes it to the output
 * callback. The list, the callback and the on/off flag sit in function-local statics, created at
 * first use. With the flag off, Play returns before any of these steps.
 */
#include "platform/core/Haptics.h"

#include "platform/core/EventStream.h"

namespace eng {

namespace {
std::vector<HapticKind>& Pulses() {
    // Reserved once to the cap that Play keeps, so its push_back does not have to reallocate.
    static std::vector<HapticKind> pulses = [] {
        std::vector<HapticKind> v;
        v.reserve(4096);  // the most it keeps
        return v;
    }();
    return pulses;
}
std::function<void(HapticKind)>& Output() {
    static std::function<void(HapticKind)> output;
    return output;
}
}  // namespace

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::ImpactLight:
            return "ImpactLight";
        case HapticKind::ImpactMedium:
            return "ImpactMedium";
        case HapticKind::ImpactHeavy:
            return "ImpactHeavy";
        case HapticKind::Success:
            return "Success";
        case HapticKind::Failure:
            return "Failure";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

namespace {
bool& EnabledFlag() {
    static bool enabled = true;
    return enabled;
}
}  // namespace

void Haptics::SetEnabled(bool on) {
    EnabledFlag() = on;
}
bool Haptics::Enabled() {
    return EnabledFlag();
}

void Haptics::Play(HapticKind kind) {
    if (!EnabledFlag()) return;
    auto& pulses = Pulses();
    // Recording is for inspection; a long run keeps only the recent pulses.
    if (pulses.size() >= 4096) pulses.erase(pulses.begin(), pulses.begin() + 2048);
    // Right after a trim this is entry 2049, as the older half of 4096 has gone.
    pulses.push_back(kind);
    if (EventStream::Enabled()) EventStream::Emit("haptic", {{"kind", HapticKindName(kind)}});
    // An empty std::function throws when called, so the output is tested first.
    if (Output()) Output()(kind);
}

const std::vector<HapticKind>& Haptics::Recorded() {
    return Pulses();
}
void Haptics::ClearRecorded() {
    Pulses().clear();
}
void Haptics::SetOutput(std::function<void(HapticKind)> output) {
    Output() = std::move(output);
}

}  // namespace eng

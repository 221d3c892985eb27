#include "platform/core/Haptics.h"

#include "platform/core/EventStream.h"
#include "platform/core/World.h"

namespace eng {

namespace {
// Per world: a test's or a preview's pulses are not the game's.
struct Pulses {
    std::vector<HapticKind> recorded = [] {
        std::vector<HapticKind> v;
        v.reserve(4096);  // the most it keeps
        return v;
    }();
    std::function<void(HapticKind)> output;
    bool enabled = true;
};
Pulses& State() {
    return World::Current().Local<Pulses>();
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
    return "?";
}

void Haptics::SetEnabled(bool on) {
    State().enabled = on;
}
bool Haptics::Enabled() {
    return State().enabled;
}

void Haptics::Play(HapticKind kind) {
    Pulses& state = State();
    if (!state.enabled) return;
    auto& pulses = state.recorded;
    // Recording is for inspection; a long run keeps only the recent pulses.
    if (pulses.size() >= 4096) pulses.erase(pulses.begin(), pulses.begin() + 2048);
    pulses.push_back(kind);
    if (EventStream::Enabled()) EventStream::Emit("haptic", {{"kind", HapticKindName(kind)}});
    if (state.output) state.output(kind);
}

const std::vector<HapticKind>& Haptics::Recorded() {
    return State().recorded;
}
void Haptics::ClearRecorded() {
    State().recorded.clear();
}
void Haptics::SetOutput(std::function<void(HapticKind)> output) {
    State().output = std::move(output);
}

}  // namespace eng

#pragma once
// Haptic pulses. Every pulse is recorded (headless runs and tests read them); a device output, set by
// the window backend, plays them where the device can. Pulses, output and the setting belong to the
// current world (World::Current()).

#include <functional>
#include <vector>

namespace eng {

enum class HapticKind { ImpactLight, ImpactMedium, ImpactHeavy, Success, Failure };

const char* HapticKindName(HapticKind kind);

class Haptics {
public:
    static void Play(HapticKind kind);
    static const std::vector<HapticKind>& Recorded();
    static void ClearRecorded();
    static void SetOutput(std::function<void(HapticKind)> output);
    // The player's vibration setting: while off, pulses are neither played nor recorded.
    static void SetEnabled(bool on);
    static bool Enabled();
};

}  // namespace eng

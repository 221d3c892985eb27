#pragma once
// Haptic pulses as rumble on a game controller or a haptic device that has it; nothing elsewhere.
// Main thread only.

struct _SDL_GameController;
struct _SDL_Haptic;

#include "platform/core/Haptics.h"

namespace eng {

class RumbleDevice {
public:
    RumbleDevice() = default;
    ~RumbleDevice();
    RumbleDevice(const RumbleDevice&) = delete;
    RumbleDevice& operator=(const RumbleDevice&) = delete;

    // Looks for a device that can rumble; true if one was found.
    bool Open();
    void Close();
    bool HasDevice() const { return controller != nullptr || haptic != nullptr; }
    void Play(HapticKind kind);

private:
    _SDL_GameController* controller = nullptr;
    _SDL_Haptic* haptic = nullptr;
    bool started = false;
};

}  // namespace eng

/*
 * Finds one device that can rumble and plays short pulses on it, chosen by the kind of event. Open
 * prefers a game controller and turns to a plain haptic device only if none qualifies, so at most
 * one of the two handles is set. Play does nothing while neither is.
 */
#include "platform/sdl/RumbleDevice.h"

#include <SDL.h>

#include <string>

#include "platform/core/Log.h"

namespace eng {

namespace {
struct Pulse {
    float low, high;  // motor strengths 0..1: the low one is the heavy thump, the high one the buzz
    Uint32 milliseconds;
};
// Impacts are short and rise in weight; outcomes are longer so they read as a message, not a hit.
Pulse PulseOf(HapticKind kind) {
    switch (kind) {
        case HapticKind::ImpactLight:
            return {0.0f, 0.35f, 40};
        case HapticKind::ImpactMedium:
            return {0.35f, 0.55f, 60};
        case HapticKind::ImpactHeavy:
            return {0.9f, 0.8f, 90};
        case HapticKind::Success:
            return {0.25f, 0.7f, 160};
        case HapticKind::Failure:
            return {0.8f, 0.3f, 320};
    }
    // A value outside the enumerators gives a pulse of zero strength and length.
    return {0, 0, 0};
}
}  // namespace

RumbleDevice::~RumbleDevice() {
    Close();
}

bool RumbleDevice::Open() {
    // Releases what an earlier Open holds, so calling it again leaks no handle and keeps SDL's
    // subsystem count balanced.
    Close();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
        Log::Info("haptics", std::string("no haptics: ") + SDL_GetError());
        return false;
    }
    // Set only after a successful start, so Close quits the subsystems just when they were started
    // here.
    started = true;
    for (int i = 0; i < SDL_NumJoysticks() && !controller; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (c && SDL_GameControllerHasRumble(c)) {
            controller = c;
        } else if (c) {
            SDL_GameControllerClose(c);
        }
    }
    for (int i = 0; i < SDL_NumHaptics() && !controller && !haptic; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        // SDL requires the rumble effect to be initialised before SDL_HapticRumblePlay can be
        // used.
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            haptic = h;
        } else if (h) {
            SDL_HapticClose(h);
        }
    }
    return HasDevice();
}

void RumbleDevice::Close() {
    // Devices are closed before their subsystem is quit. Clearing the handles and `started` makes
    // a second Close do nothing.
    if (controller) SDL_GameControllerClose(controller);
    if (haptic) SDL_HapticClose(haptic);
    controller = nullptr;
    haptic = nullptr;
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    started = false;
}

void RumbleDevice::Play(HapticKind kind) {
    Pulse p = PulseOf(kind);
    if (controller) {
        // Scales 0..1 to SDL's 16-bit range: 0.35 becomes 22937 and 1 would become 65535.
        SDL_GameControllerRumble(controller, static_cast<Uint16>(p.low * 0xFFFF),
                                 static_cast<Uint16>(p.high * 0xFFFF), p.milliseconds);
    } else if (haptic) {
        // This call takes a single strength, so the stronger motor's value is used: ImpactMedium
        // plays at 0.55.
        SDL_HapticRumblePlay(haptic, std::max(p.low, p.high), p.milliseconds);
    }
}

}  // namespace eng

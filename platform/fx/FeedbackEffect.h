#pragma once
// One effect of a feedback player, as content writes it: a kind, a start delay in real seconds after
// Play, and the settings of that kind (the others are ignored).
//
//   {"kind": "TimeScale", "delay": 0, "timeScale": 0.2, "rampIn": 0.1, "hold": 0.6, "rampOut": 0.3,
//    "endTimeScale": 1, "ease": "InOutQuad"}
//   {"kind": "CameraShake", "amplitude": 0.15, "duration": 0.3, "frequency": 20}
//   {"kind": "Particles", "particles": "#sparks"}      a ParticleSystem of the same file; plays it
//   {"kind": "Sound", "sound": "#shotSound"}           an AudioSource of the same file; plays it
//   {"kind": "Haptic", "haptic": "ImpactHeavy"}
//   {"kind": "SetActive", "object": "#flash", "active": true}
//   {"kind": "Call", "calls": [{"target": "#end", "method": "PlaySecretaryEndAnim"}]}

#include "platform/core/CallList.h"
#include "platform/core/Haptics.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/tween/EaseContent.h"

namespace eng {

class Object;

class ParticleSystemComponent;
class AudioSourceComponent;

// None (also what a misspelt kind reads as, with a warning) does nothing.
enum class FeedbackKind { None, TimeScale, CameraShake, Particles, Sound, Haptic, SetActive, Call };

template <>
struct EnumNames<FeedbackKind> {
    static constexpr const char* names[] = {"None",  "TimeScale", "CameraShake", "Particles",
                                            "Sound", "Haptic",    "SetActive",   "Call"};
};

template <>
struct EnumNames<HapticKind> {
    static constexpr const char* names[] = {"ImpactLight", "ImpactMedium", "ImpactHeavy", "Success",
                                            "Failure"};
};

struct FeedbackEffect {
    FeedbackKind kind = FeedbackKind::None;
    float delay = 0;  // real seconds after Play

    // TimeScale, all in real seconds: from the time scale it finds, to `timeScale` over `rampIn`, held
    // for `hold`, then to `endTimeScale` over `rampOut`. The ramps follow `ease`.
    float timeScale = 0.2f;
    float rampIn = 0;
    float hold = 0.5f;
    float rampOut = 0.25f;
    float endTimeScale = 1;
    EaseType ease = EaseType::Linear;

    // CameraShake: world units, real seconds, hertz.
    float amplitude = 0.1f;
    float duration = 0.25f;
    float frequency = 20;

    ParticleSystemComponent* particles = nullptr;
    AudioSourceComponent* sound = nullptr;
    HapticKind haptic = HapticKind::ImpactLight;
    Object* object = nullptr;
    bool active = true;
    CallList calls;  // operations of components of the same file

    static void Describe(TypeBuilder<FeedbackEffect>& t);

    // Real seconds after Play when the effect is over.
    float End() const;
    // The time scale `t` real seconds after the effect's start, beginning from `from`.
    float TimeScaleAt(float t, float from) const;
};

}  // namespace eng

/*
 * Describes one feedback effect to the content system and does its timing arithmetic. End() tells
 * when an effect is over, counted from Play, while TimeScaleAt() counts from the effect's own
 * start, after the delay. Both read negative times as zero, so they agree on the length.
 */
#include "platform/fx/FeedbackEffect.h"

#include <algorithm>

#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/fx/ParticleSystemComponent.h"

namespace eng {

void FeedbackEffect::Describe(TypeBuilder<FeedbackEffect>& t) {
    t.Field("kind", &FeedbackEffect::kind)
        .Field("delay", &FeedbackEffect::delay)
        .Field("timeScale", &FeedbackEffect::timeScale)
        .Field("rampIn", &FeedbackEffect::rampIn)
        .Field("hold", &FeedbackEffect::hold)
        .Field("rampOut", &FeedbackEffect::rampOut)
        .Field("endTimeScale", &FeedbackEffect::endTimeScale)
        .Field("ease", &FeedbackEffect::ease)
        .Field("amplitude", &FeedbackEffect::amplitude)
        .Field("duration", &FeedbackEffect::duration)
        .Field("frequency", &FeedbackEffect::frequency)
        .Field("particles", &FeedbackEffect::particles)
        .Field("sound", &FeedbackEffect::sound)
        .Field("haptic", &FeedbackEffect::haptic)
        .Field("object", &FeedbackEffect::object)
        .Field("active", &FeedbackEffect::active)
        .Field("calls", &FeedbackEffect::calls);
}

float FeedbackEffect::End() const {
    float start = std::max(0.0f, delay);
    // Other kinds fire once and are over at their start: a shake with delay 0.5 and duration 0.3
    // ends at 0.5 here.
    if (kind != FeedbackKind::TimeScale) return start;
    return start + std::max(0.0f, rampIn) + std::max(0.0f, hold) + std::max(0.0f, rampOut);
}

// Walks the ramp in, hold and ramp out, subtracting each finished part from t. With 0.2 held for
// 0.6 after a 0.1 ramp, then a linear 0.3 ramp to 1, t = 0.85 leaves 0.15, half of the last ramp,
// and gives 0.6.
float FeedbackEffect::TimeScaleAt(float t, float from) const {
    float in = std::max(0.0f, rampIn), held = std::max(0.0f, hold), out = std::max(0.0f, rampOut);
    // The strict comparison skips a ramp of zero length, so there is no division by zero.
    if (t < in) return Lerp(from, timeScale, Ease(ease, t / in));
    t -= in;
    if (t < held) return timeScale;
    t -= held;
    if (t < out) return Lerp(timeScale, endTimeScale, Ease(ease, t / out));
    return endTimeScale;
}

}  // namespace eng

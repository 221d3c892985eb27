/*
 * Maps normalized time to eased progress and converts between curve identifiers and their names.
 * Both Ease overloads settle the ends first and leave what lies between to Curve, which picks one
 * formula by type; the bounce and elastic cases share the two helpers above it. The name lookups
 * run in both directions over one table indexed by the enum's value. Nothing here keeps state, so
 * calls may come in any order.
 */
#include "platform/tween/Easing.h"

#include <array>
#include <cmath>

namespace eng {

namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kHalfPi = kPiF * 0.5f;
constexpr float kTwoPi = kPiF * 2.0f;

// The factor k is 2.75 squared, so the first parabola climbs from 0 to 1 at t = 1/2.75. For t =
// 0.5 the second branch applies: the shifted t is about -0.0455 and the result about 0.7656.
float OutBounce(float t) {
    // Four parabolas, each bounce a quarter as high as the one before.
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f) return k * t * t;
    if (t < 2.0f / 2.75f) {
        // Moves t to the middle of this bounce, where the added constant is the lowest point. At
        // both edges the square term adds 0.25, giving 1, so neighbouring parabolas join without a
        // jump.
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

struct ElasticParams {
    float amplitude;
    float phase;  // shift of the sine, in normalized time
};

// Picks the phase where amplitude times sine equals 1, which makes the wave meet the curve's end.
// Amplitude 2 with period 0.3 gives asin(0.5), a twelfth of a turn, so a phase of 0.025. The asin
// is only defined here for amplitudes of at least 1.
ElasticParams Elastic(float amplitude, float period) {
    // An amplitude below 1 could not reach the end value; it is raised to 1.
    if (amplitude < 1.0f) return {1.0f, period / 4.0f};
    return {amplitude, period / kTwoPi * std::asin(1.0f / amplitude)};
}

float Curve(EaseType type, float t, const EaseShape& shape) {
    float b = shape.overshoot;
    switch (type) {
        case EaseType::Linear:
            return t;

        case EaseType::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case EaseType::OutSine:
            return std::sin(t * kHalfPi);
        case EaseType::InOutSine:
            return 0.5f * (1.0f - std::cos(kPiF * t));

        case EaseType::InQuad:
            return t * t;
        case EaseType::OutQuad:
            return t * (2.0f - t);
        case EaseType::InOutQuad: {
            // The factor 2 makes both halves meet at 0.5; the higher powers below use 4, 8 and 16
            // for the same reason.
            if (t < 0.5f) return 2.0f * t * t;
            float u = 1.0f - t;
            return 1.0f - 2.0f * u * u;
        }

        case EaseType::InCubic:
            return t * t * t;
        case EaseType::OutCubic: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case EaseType::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = t - 1.0f;
            return 4.0f * u * u * u + 1.0f;
        }

        case EaseType::InQuart:
            return t * t * t * t;
        case EaseType::OutQuart: {
            float u = t - 1.0f;
            // An even power loses the sign of u, so it is subtracted from 1, where the odd powers
            // are added.
            return 1.0f - u * u * u * u;
        }
        case EaseType::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = t - 1.0f;
            return 1.0f - 8.0f * u * u * u * u;
        }

        case EaseType::InQuint:
            return t * t * t * t * t;
        case EaseType::OutQuint: {
            float u = t - 1.0f;
            return u * u * u * u * u + 1.0f;
        }
        case EaseType::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            float u = t - 1.0f;
            return 16.0f * u * u * u * u * u + 1.0f;
        }

        case EaseType::InExpo:
            // The formula alone gives about 0.001 at t = 0, not 0; Ease answers the ends before
            // this is reached.
            return std::exp2(10.0f * (t - 1.0f));
        case EaseType::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case EaseType::InOutExpo:
            if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
            return 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);

        case EaseType::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case EaseType::OutCirc: {
            float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case EaseType::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }

        case EaseType::InBack:
            // Negative while t is below b / (b + 1), about 0.63 by default; an overshoot of 0
            // leaves a plain cubic.
            return t * t * ((b + 1.0f) * t - b);
        case EaseType::OutBack: {
            float u = t - 1.0f;
            return u * u * ((b + 1.0f) * u + b) + 1.0f;
        }
        case EaseType::InOutBack: {
            // Each half swings as far as a single curve would.
            float c = b * 1.525f;
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * u * u * ((c + 1.0f) * u - c);
            u -= 2.0f;
            return 0.5f * (u * u * ((c + 1.0f) * u + c) + 2.0f);
        }

        case EaseType::InElastic: {
            // Replacing a period of 0 or less also keeps the divisions by p valid.
            float p = shape.period > 0.0f ? shape.period : 0.3f;
            auto [a, s] = Elastic(shape.amplitude, p);
            float u = t - 1.0f;
            return -a * std::exp2(10.0f * u) * std::sin((u - s) * kTwoPi / p);
        }
        case EaseType::OutElastic: {
            float p = shape.period > 0.0f ? shape.period : 0.3f;
            auto [a, s] = Elastic(shape.amplitude, p);
            return a * std::exp2(-10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
        }
        case EaseType::InOutElastic: {
            float p = shape.period > 0.0f ? shape.period : 0.45f;
            auto [a, s] = Elastic(shape.amplitude, p);
            float u = 2.0f * t - 1.0f;
            // At u = 0 the wave is -1/a, so both branches give 0.5 there.
            float wave = std::sin((u - s) * kTwoPi / p);
            if (u < 0.0f) return -0.5f * a * std::exp2(10.0f * u) * wave;
            return 0.5f * a * std::exp2(-10.0f * u) * wave + 1.0f;
        }

        case EaseType::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case EaseType::OutBounce:
            return OutBounce(t);
        case EaseType::InOutBounce:
            // Each half replays a whole bounce at half height: t = 0.25 gives 0.5 * (1 -
            // OutBounce(0.5)), about 0.117.
            if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
            return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    // Reached only by a value outside the enumerators, which then acts as linear.
    return t;
}

// The order must follow EaseType, because the enum's value is the index.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce",
};
// Catches a missing or surplus name, but not two names swapped.
static_assert(kNames.size() == static_cast<std::size_t>(EaseType::InOutBounce) + 1);

}  // namespace

float Ease(EaseType type, float t, float overshoot) {
    EaseShape shape;
    shape.overshoot = overshoot;
    return Ease(type, t, shape);
}

float Ease(EaseType type, float t, const EaseShape& shape) {
    // Exact ends, so that a finished tween lands on its end value whatever the curve's rounding.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return Curve(type, t, shape);
}

// A value outside the table, negative ones included since the cast makes them huge, gives an empty
// view.
std::string_view EaseTypeName(EaseType type) {
    auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<EaseType> EaseTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<EaseType>(i);
    }
    return std::nullopt;
}

}  // namespace eng

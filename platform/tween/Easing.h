#pragma once
// The easing curves of tweens: t is the normalized time 0..1, the result the normalized progress.
// Every curve gives exactly 0 at t <= 0 and exactly 1 at t >= 1; Back and Elastic leave 0..1 in between.

#include <optional>
#include <string_view>

namespace eng {

enum class EaseType {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The easing of every tween that names none.
constexpr EaseType kDefaultEase = EaseType::OutQuad;
// Back curves: about 10% past the end.
constexpr float kDefaultOvershoot = 1.70158f;

// The shape of the curves that have one; the other curves ignore it.
struct EaseShape {
    // Back: how far the curve swings past its ends (0: not at all).
    float overshoot = kDefaultOvershoot;
    // Elastic: height of the waves; values below 1 act as 1.
    float amplitude = 1.0f;
    // Elastic: length of one wave in normalized time; 0 picks 0.3 (In, Out) or 0.45 (InOut).
    float period = 0.0f;
};

float Ease(EaseType type, float t, float overshoot = kDefaultOvershoot);
float Ease(EaseType type, float t, const EaseShape& shape);

// "OutQuad" for EaseType::OutQuad; names for content files.
std::string_view EaseTypeName(EaseType type);
// Accepts the names above; case-sensitive.
std::optional<EaseType> EaseTypeFromName(std::string_view name);

}  // namespace eng

#include "app/AutoPlayerSkill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tarvo {

namespace {
// A novice taps the run-up about as fast as most people can tap a screen with one finger; an
// expert as fast as practised players do. Reactions are a look, a choice and a tap on a small
// target; the aim error is the spread of a thumb on a moving target, in screen widths.
constexpr AutoPlayerSkill kNovice{0.0f, 7.0f, 0.70f, 0.055f};
constexpr AutoPlayerSkill kExpert{1.0f, 9.5f, 0.30f, 0.020f};

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

AutoPlayerSkill AutoPlayerSkill::At(float level) {
    float t = std::clamp(level, 0.0f, 1.0f);
    return {t, Lerp(kNovice.tapsPerSecond, kExpert.tapsPerSecond, t),
            Lerp(kNovice.reactionSeconds, kExpert.reactionSeconds, t),
            Lerp(kNovice.aimError, kExpert.aimError, t)};
}

std::optional<float> ParseAutoPlayerSkill(const std::string& text, std::string& error) {
    if (text == "novice") return 0.0f;
    if (text == "average") return 0.5f;
    if (text == "expert") return 1.0f;
    char* end = nullptr;
    float level = std::strtof(text.c_str(), &end);
    // strtof takes "nan" and "inf" too; neither is a point between novice and expert.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(level) || level < 0.0f ||
        level > 1.0f) {
        error = "--autoplay-skill: expected novice, average, expert or a number from 0 to 1, found \"" +
                text + "\"";
        return std::nullopt;
    }
    return level;
}

}  // namespace Tarvo

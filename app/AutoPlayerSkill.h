#pragma once
// How well the built-in player plays: how fast it taps in the run-up, how long it takes to see a
// target and tap it, and how far off its taps land. A level from 0 (a person new to the game) to 1
// (a practised one); the named levels are points on that line.

#include <optional>
#include <string>

namespace Tarvo {

struct AutoPlayerSkill {
    // 0 novice, 0.5 average, 1 expert.
    float level = 0.5f;
    // Run-up taps a second, on a good attempt and a bad one alike: each attempt draws its own pace
    // around this (a person is quicker on some tries than on others).
    float tapsPerSecond = 8.0f;
    // Real seconds from seeing a target (or the run-up gauge) to the tap on it; each tap draws
    // around this.
    float reactionSeconds = 0.5f;
    // The spread of an aimed tap around the target, as a share of the screen's width (the standard
    // deviation on each axis).
    float aimError = 0.04f;

    // The player at `level`, clamped to 0..1: every value goes in a straight line from the novice's
    // to the expert's.
    static AutoPlayerSkill At(float level);
};

// "novice", "average", "expert" or a number from 0 to 1. Nothing, with `error` naming the value,
// for anything else.
std::optional<float> ParseAutoPlayerSkill(const std::string& text, std::string& error);

}  // namespace Tarvo

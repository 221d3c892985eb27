/*
 * Averages real frame times over runs of framesPerVerdict and moves an index along the list of
 * scales by the result. A late run lowers the resolution; enough time at a lowered step raises it
 * on trial. The run after that decides whether the trial stands.
 */
#include "platform/sdl/AdaptiveSceneScale.h"

#include <algorithm>

namespace eng {

AdaptiveSceneScale::AdaptiveSceneScale(const Settings& s) : settings(s) {
    Reset();
}

void AdaptiveSceneScale::Reset() {
    step = 0;
    trying = false;
    secondsAtStep = 0;
    retrySeconds = settings.firstRetrySeconds;
    StartRun();
}

void AdaptiveSceneScale::StartRun() {
    runSeconds = 0;
    runFrames = 0;
}

float AdaptiveSceneScale::AddFrame(float seconds) {
    // Written as a negation so that NaN is turned away too; it would spoil the sums.
    if (!(seconds > 0.0f) || seconds > settings.hitchSeconds) return Scale();
    runSeconds += seconds;
    secondsAtStep += seconds;
    if (++runFrames < settings.framesPerVerdict) return Scale();
    const bool missed =
        runSeconds / static_cast<float>(runFrames) > settings.budgetSeconds * settings.missFactor;
    StartRun();
    if (missed) {
        if (trying) {
            // The step above still misses: back down, and wait longer before the next try.
            ++step;
            trying = false;
            // With the default settings the waits grow 2, 4, 8, 16 seconds and stay there.
            retrySeconds = std::min(retrySeconds * 2.0f, settings.longestRetrySeconds);
            secondsAtStep = 0;
        } else if (step + 1 < settings.steps.size()) {
            ++step;
            retrySeconds = settings.firstRetrySeconds;
            secondsAtStep = 0;
        }
        return Scale();
    }
    if (trying) {
        trying = false;
        retrySeconds = settings.firstRetrySeconds;
    }
    if (step > 0 && secondsAtStep >= retrySeconds) {
        --step;
        trying = true;
        secondsAtStep = 0;
    }
    return Scale();
}

}  // namespace eng

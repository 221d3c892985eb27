/*
 * Timed effects on canvas elements. The display helpers share Pop for activation and scale; those
 * showing a graphic add FadeIn, which returns its tween so that a callback can hang on its end.
 * The bumps clear the object's tweens before they start a punch. CountUp keeps its own clock
 * instead: Start registers Step as a routine, Step measures first the delay and then the count,
 * and Write turns the progress into text and ticks.
 */
#include "kit/ui/UIUtils.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/fx/AudioService.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

namespace {

// Activates, sets the scale to zero and pops it to one.
void Pop(eng::Object& object, float duration, float overShoot, bool realTime) {
    // Activation comes first, so a scale set by an enable hook is overwritten by the zero below.
    object.SetActive(true);
    object.SetLocalScale({0, 0, 0});
    eng::tweens::Scale(object, 1.0f, duration).SetEase(eng::EaseType::OutBack, overShoot).SetUpdate(realTime);
}

// The tween is keyed to the graphic's object and ends with it, which is what lets the two lambdas
// hold a plain pointer.
eng::Tween FadeIn(eng::Graphic& graphic, float duration, bool realTime) {
    graphic.SetAlpha(0);
    eng::Graphic* g = &graphic;
    return eng::tweens::Float(
               graphic.GetObject(), [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.0f,
               duration)
        .SetUpdate(realTime);
}

}  // namespace

void UIUtils::DisplayText(eng::Text* text, float overShoot) {
    ENG_ASSERT(text, "a display helper is handed the text it shows");
    Pop(text->GetObject(), 0.3f, overShoot, true);
    FadeIn(*text, 0.3f, true);
}

void UIUtils::DisplayText(eng::Text* text, Callback callback, float overShoot) {
    ENG_ASSERT(text, "a display helper is handed the text it shows");
    Pop(text->GetObject(), 0.25f, overShoot, true);
    // Pop and fade last equally long, so the end of the fade stands for the end of both.
    FadeIn(*text, 0.25f, true).OnComplete(std::move(callback));
}

void UIUtils::DisplayButton(UIButton* button, Callback callback) {
    ENG_ASSERT(button, "a display helper is handed the button it shows");
    eng::Object& object = button->GetObject();
    Pop(object, 0.25f, 2.0f, false);
    // Without an image there is no fade to wait for, so the callback runs at once, while the pop
    // is only starting.
    if (eng::Image* image = object.GetComponent<eng::Image>())
        FadeIn(*image, 0.25f, false).OnComplete(std::move(callback));
    else if (callback)
        callback();
}

void UIUtils::DisplayImage(eng::Image* img, float overShoot) {
    ENG_ASSERT(img, "a display helper is handed the image it shows");
    Pop(img->GetObject(), 0.25f, overShoot, false);
    FadeIn(*img, 0.25f, false);
}

void UIUtils::DisplayCanvasGroup(eng::CanvasGroup* group, float overShoot) {
    ENG_ASSERT(group, "a display helper is handed the group it shows");
    Pop(group->GetObject(), 0.25f, overShoot, false);
    group->SetAlpha(0);
    // FadeIn takes a Graphic, so the group's alpha gets a tween of its own.
    eng::tweens::Float(
        group->GetObject(), [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); },
        1.0f, 0.25f);
}

void UIUtils::BumpText(eng::Text* text, float punchAmplitude, float punchFrenquency, int loopsCount) {
    ENG_ASSERT(text, "a display helper is handed the text it shows");
    eng::Object& object = text->GetObject();
    // Back to the rest scale first, so bumps never stack into a growing text. The rewound tweens
    // would only wait paused for good, so their slots are given back.
    eng::tweens::Of(object).Rewind();
    eng::tweens::Of(object).Kill();
    eng::tweens::PunchScale(object, {punchAmplitude, punchAmplitude, punchAmplitude}, punchFrenquency, 0,
                            0.0f)
        .SetLoops(loopsCount)
        .SetUpdate(true);
}

void UIUtils::BumpImage(eng::Image* img, float punchAmplitude, float punchFrenquency, int loopCount) {
    ENG_ASSERT(img, "a display helper is handed the image it shows");
    eng::Object& object = img->GetObject();
    // Rewind has to come before Kill: a punch caught at scale 1.2 goes back to 1 and is then
    // dropped. Killed first, it would leave 1.2 as the base of the next punch.
    eng::tweens::Of(object).Rewind();
    eng::tweens::Of(object).Kill();
    eng::tweens::PunchScale(object, {punchAmplitude, punchAmplitude, punchAmplitude}, punchFrenquency, 10,
                            1.0f)
        .SetLoops(loopCount);
}

UIUtils::CountUp UIUtils::ChangeTextValueOverTimeWithBump(eng::Text* text, float duration, int endValue,
                                                          int startValue, float bumpAmplitude,
                                                          float bumpFrequency, Callback callback,
                                                          float startDelay, std::string textPrefix) {
    // Only builds the counter; nothing is written or timed until the caller has stored it and
    // called Start.
    return CountUp(text, duration, endValue, startValue, bumpAmplitude, bumpFrequency, std::move(callback),
                   startDelay, std::move(textPrefix));
}

UIUtils::CountUp::CountUp(eng::Text* text, float duration, int endValue, int startValue, float bumpAmplitude,
                          float bumpFrequency, Callback callback, float startDelay, std::string textPrefix)
    : text(text),
      duration(duration),
      bumpAmplitude(bumpAmplitude),
      bumpFrequency(bumpFrequency),
      startDelay(startDelay),
      endValue(endValue),
      startValue(startValue),
      callback(std::move(callback)),
      prefix(std::move(textPrefix)) {}

// Resets all progress, so one counter can run again. The routine captures `this`: the counter must
// stay at its address, neither moved nor destroyed, while the routine runs.
eng::DelayedCallHandle UIUtils::CountUp::Start(eng::Component& owner) {
    waited = elapsed = 0;
    // Far enough below zero that the first new number ticks without waiting for the spacing.
    lastTick = -1;
    lastShown = startValue;
    counting = false;
    return owner.StartRoutine([this](float dt) { return Step(dt); }, eng::Clock::Game);
}

void UIUtils::CountUp::Write(float progress) {
    eng::Text* shownText = text.Get();
    // The count goes on without its text, so the callback still comes at the end.
    if (!shownText) return;
    float value = static_cast<float>(startValue) + static_cast<float>(endValue - startValue) * progress;
    // Rounds down: from 0 to 5 at half progress the value 2.5 shows as 2. Counting down from 10,
    // 9.5 already shows as 9.
    auto shown = static_cast<long long>(std::floor(value));
    shownText->SetText(prefix + std::to_string(shown));
    // A tick for each new number, but no faster than a tick can be heard; the last one always.
    constexpr float kTickSpacing = 0.06f;
    if (shown != lastShown && (elapsed - lastTick >= kTickSpacing || progress >= 1.0f)) {
        lastTick = elapsed;
        eng::AudioService::Of(shownText->GetWorld()).PlayOneShot("count_up", 0.5f);
    }
    lastShown = shown;
}

bool UIUtils::CountUp::Step(float dt) {
    if (!counting) {
        waited += dt;
        // The frame that ends the delay also counts with its full dt. With a delay of 0.1 and
        // frames of 0.04, the third frame brings waited to 0.12 and elapsed to 0.04.
        if (waited < startDelay) return true;
        counting = true;
        if (eng::Text* bumped = text.Get(); bumped && bumpFrequency > 0) {
            // Halves round to even, as the default rounding mode does.
            int loops = static_cast<int>(std::nearbyint(duration / bumpFrequency));
            // Each loop goes one way: a duration of 1 with a bumpFrequency of 0.1 gives 10 loops,
            // five pulses out and back. A count of 0 is raised to 1.
            eng::tweens::Scale(bumped->GetObject(), bumpAmplitude, bumpFrequency)
                .SetLoops(std::max(loops, 1), eng::LoopType::Yoyo);
        }
    }
    if (elapsed <= duration) {
        elapsed += dt;
        // Capped at 1 so that a long last frame lands on endValue: with a duration of 1 and frames
        // of 0.4, elapsed reaches 1.2 and progress stays 1. A zero duration skips the division and
        // shows endValue at once.
        Write(duration > 0 ? std::min(1.0f, elapsed / duration) : 1.0f);
        if (elapsed <= duration) return true;
    }
    if (callback) callback();
    return false;
}

}  // namespace Brantik

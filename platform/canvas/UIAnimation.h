#pragma once
// A panel's animations: Intro (plays when the panel is enabled, if `playOnEnable`), Loop (follows
// the Intro and repeats until another kind plays or the panel is disabled) and Outro. Each is a
// list of steps that run at once, each after its own delay: scale, fade (the alpha of a CanvasGroup
// on the step's object, else of its Image or Text colour) or move (the object's local position, an
// offset from its anchored position). An animation ends when its last step ends; then its `onEnd`
// call list runs, then the callback given to Play. Disabling the panel stops its animation without
// calling back. Times are real seconds unless `realTime` is off.
//
// Content:
//   {"type": "UIAnimation", "playOnEnable": true,
//    "intro": {"steps": [{"kind": "Scale", "from": [0], "to": [1], "duration": 0.3, "ease": "OutBack"},
//                        {"kind": "Fade", "target": "#title", "from": [0], "to": [1], "delay": 0.1},
//                        {"kind": "Move", "from": [0, -400, 0], "to": [0, 0, 0], "duration": 0.4}],
//              "onEnd": [{"target": "#screen", "method": "NotifyIntroAnimationEnd"}]},
//    "loop": {...}, "outro": {...}}
// "from" is optional (the step starts from the current value); one number scales all three axes.

#include <vector>

#include "platform/core/CallList.h"
#include "platform/core/Component.h"
#include "platform/core/InplaceFunction.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/tween/Easing.h"
#include "platform/tween/TweenSystem.h"

namespace eng {

enum class UIAnimationKind : std::uint8_t { Intro, Loop, Outro };
enum class UIStepKind : std::uint8_t { Scale, Fade, Move };
template <>
struct EnumNames<UIAnimationKind> {
    static constexpr const char* names[] = {"Intro", "Loop", "Outro"};
};
template <>
struct EnumNames<UIStepKind> {
    static constexpr const char* names[] = {"Scale", "Fade", "Move"};
};

struct UIAnimationStep {
    static void Describe(TypeBuilder<UIAnimationStep>& t);

    UIStepKind kind = UIStepKind::Scale;
    Object* target = nullptr;  // none: the animation's own object
    std::vector<float> from;   // empty: from the current value
    std::vector<float> to;
    float duration = 0.3f;  // seconds
    float delay = 0.0f;     // seconds
    EaseType ease = kDefaultEase;
};

struct UIAnimationClip {
    static void Describe(TypeBuilder<UIAnimationClip>& t);

    std::vector<UIAnimationStep> steps;
    CallList onEnd;
};

class UIAnimation : public Component {
public:
    static void Describe(TypeBuilder<UIAnimation>& t);

    using Callback = InplaceFunction<void()>;

    UIAnimationClip intro, loop, outro;
    bool playOnEnable = true;
    bool realTime = true;

    // Plays one kind from its start, stopping whatever played; `done` runs at its end.
    void Play(UIAnimationKind kind, Callback done = nullptr);
    void PlayIntro() { Play(UIAnimationKind::Intro); }
    void PlayLoop() { Play(UIAnimationKind::Loop); }
    void PlayOutro() { Play(UIAnimationKind::Outro); }
    // Stops where it is, without calling back.
    void Stop();
    bool IsPlaying() const { return playing; }
    UIAnimationKind Current() const { return current; }
    UIAnimationClip& Clip(UIAnimationKind kind);

    void OnPrepare() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void StepDone(std::uint32_t token);
    void Finish();

    void ReserveRunning();
    std::vector<TweenHandle> running;
    Callback callback;
    UIAnimationKind current = UIAnimationKind::Intro;
    std::uint32_t token = 0;
    int pending = 0;
    bool playing = false;
};

}  // namespace eng

/*
 * Turns the steps of a clip into tweens that run side by side, and reports once when the last of
 * them completes. Play stops the previous run, starts a tween for each usable step and counts them
 * in `pending`; completions come back through StepDone, and the last one reaches Finish, which
 * calls out and may start the Loop. The run number `token` holds this together: Stop, and so Play,
 * changes it, which lets a late completion of an earlier run be recognised and ignored.
 */
#include "platform/canvas/UIAnimation.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/EaseContent.h"
#include "platform/tween/TweenService.h"
#include "platform/tween/Tweens.h"

namespace eng {

void UIAnimationStep::Describe(TypeBuilder<UIAnimationStep>& t) {
    t.Field("kind", &UIAnimationStep::kind)
        .Field("target", &UIAnimationStep::target)
        .Field("from", &UIAnimationStep::from)
        .Field("to", &UIAnimationStep::to)
        .Field("duration", &UIAnimationStep::duration)
        .Field("delay", &UIAnimationStep::delay)
        .Field("ease", &UIAnimationStep::ease);
}

void UIAnimationClip::Describe(TypeBuilder<UIAnimationClip>& t) {
    t.Field("steps", &UIAnimationClip::steps).Field("onEnd", &UIAnimationClip::onEnd);
}

void UIAnimation::Describe(TypeBuilder<UIAnimation>& t) {
    t.Field("intro", &UIAnimation::intro)
        .Field("loop", &UIAnimation::loop)
        .Field("outro", &UIAnimation::outro)
        .Field("playOnEnable", &UIAnimation::playOnEnable)
        .Field("realTime", &UIAnimation::realTime)
        .Method("PlayIntro", &UIAnimation::PlayIntro)
        .Method("PlayLoop", &UIAnimation::PlayLoop)
        .Method("PlayOutro", &UIAnimation::PlayOutro)
        .Method("Stop", &UIAnimation::Stop);
}

namespace {
// Missing axes come from `fallback`: {0} gives (0, 0, 0), while {0, -400} keeps the fallback's z.
// Entries after the third are ignored.
Vec3 ToVec3(const std::vector<float>& v, Vec3 fallback) {
    if (v.empty()) return fallback;
    if (v.size() == 1) return {v[0], v[0], v[0]};
    return {v[0], v.size() > 1 ? v[1] : fallback.y, v.size() > 2 ? v[2] : fallback.z};
}

// The alpha a fade step drives: a group's, else an image's or a text's colour.
struct FadeTarget {
    CanvasGroup* group = nullptr;
    Graphic* graphic = nullptr;
    float Get() const { return group ? group->alpha : graphic ? graphic->color.a : 1.0f; }
    void Set(float a) const {
        if (group) group->alpha = a;
        if (graphic) graphic->color.a = a;
    }
};
}  // namespace

UIAnimationClip& UIAnimation::Clip(UIAnimationKind kind) {
    switch (kind) {
        case UIAnimationKind::Loop:
            return loop;
        case UIAnimationKind::Outro:
            return outro;
        default:
            return intro;
    }
}

void UIAnimation::Stop() {
    // Changed before the tweens are killed, so a completion that still arrives with the old number
    // is dropped by StepDone.
    ++token;
    if (TweenService* service = GetWorld().FindService<TweenService>())
        for (TweenHandle h : running) service->System().Kill(h);
    running.clear();
    pending = 0;
    playing = false;
    callback = nullptr;
}

void UIAnimation::Play(UIAnimationKind kind, Callback done) {
    Stop();
    current = kind;
    callback = std::move(done);
    playing = true;
    UIAnimationClip& clip = Clip(kind);
    // Captured by value in the completions below; `token` itself may have moved on by the time
    // they run.
    std::uint32_t myToken = token;
    for (const UIAnimationStep& step : clip.steps) {
        Object& target = step.target ? *step.target : GetObject();
        Tween tween;
        switch (step.kind) {
            case UIStepKind::Scale:
                // `from` is applied at once, even when the step has a delay, so an element scaled
                // from 0 waits out its delay at 0. The fallback for `to` is read afterwards and
                // therefore sees the `from` value.
                if (!step.from.empty()) target.SetLocalScale(ToVec3(step.from, target.LocalScale()));
                tween = tweens::Scale(target, ToVec3(step.to, target.LocalScale()), step.duration);
                break;
            case UIStepKind::Move:
                if (!step.from.empty()) target.SetLocalPosition(ToVec3(step.from, target.LocalPosition()));
                tween = tweens::LocalMove(target, ToVec3(step.to, target.LocalPosition()), step.duration);
                break;
            case UIStepKind::Fade: {
                FadeTarget fade{target.GetComponent<CanvasGroup>(), nullptr};
                if (!fade.group) fade.graphic = target.GetComponent<Graphic>();
                // Nothing to fade: the tween stays null and the step is left out of the count
                // below, so it can't hold up the end of the animation.
                if (!fade.group && !fade.graphic) break;
                if (!step.from.empty()) fade.Set(step.from[0]);
                float to = step.to.empty() ? fade.Get() : step.to[0];
                tween = tweens::Float(
                    target, [fade] { return fade.Get(); }, [fade](float a) { fade.Set(a); }, to,
                    step.duration);
                break;
            }
        }
        if (tween.Handle().IsNull()) continue;
        tween.SetDelay(step.delay)
            .SetEase(step.ease)
            .SetUpdate(realTime)
            .SetLink(this)
            .OnComplete([this, myToken] { StepDone(myToken); });
        running.push_back(tween.Handle());
        ++pending;
    }
    // A clip that started no tween ends here, inside Play, so its `onEnd` and the callback run
    // before Play returns.
    if (pending == 0) Finish();
}

void UIAnimation::StepDone(std::uint32_t doneToken) {
    if (doneToken != token || !playing) return;
    if (--pending <= 0) Finish();
}

void UIAnimation::Finish() {
    UIAnimationKind kind = current;
    // Moved out first, because a call in `onEnd` may Play or Stop, and Stop clears the member;
    // this run's callback still gets its turn.
    Callback done = std::move(callback);
    callback = nullptr;
    // False when no step made a tween. Without this test a Loop made only of such steps would have
    // Play and Finish call each other without end.
    bool moved = !running.empty();
    running.clear();
    playing = false;
    // Any Play or Stop made by the calls below changes `token`, so even a bare Stop there keeps
    // the Loop from starting.
    std::uint32_t before = token;
    Clip(kind).onEnd.Invoke();
    if (done) done();
    // Nothing else started meanwhile: the Intro hands over to the Loop, and the Loop goes round.
    if (token != before || !moved || !IsActiveAndEnabled() || loop.steps.empty()) return;
    // The next round gets no callback, so one given with the Loop runs after its first round only,
    // while the clip's `onEnd` runs after each.
    if (kind == UIAnimationKind::Intro || kind == UIAnimationKind::Loop) Play(UIAnimationKind::Loop);
}

// Only one kind runs at a time and a step adds at most one handle, so the longest clip sets the
// room needed, not the sum of the three.
void UIAnimation::ReserveRunning() {
    std::size_t most = std::max({intro.steps.size(), loop.steps.size(), outro.steps.size()});
    running.reserve(most);
}

void UIAnimation::OnPrepare() {
    // At load, so that a panel first shown in the middle of a play allocates nothing.
    ReserveRunning();
}

void UIAnimation::OnEnable() {
    // Steps added by code after the load.
    ReserveRunning();
    if (playOnEnable) Play(UIAnimationKind::Intro);
}

void UIAnimation::OnDisable() {
    Stop();
}

}  // namespace eng

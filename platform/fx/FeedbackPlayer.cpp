/*
 * Plays a list of effects on a clock of real seconds. Play resets the per-effect states and runs
 * Advance at once; OnUpdate then calls Advance each later frame until no effect is pending.
 * Advance drives time scale effects over several frames and hands the other kinds to Fire once,
 * when their delay has passed. states runs parallel to effects, so both must have the same length
 * before Advance runs.
 */
#include "platform/fx/FeedbackPlayer.h"

#include <algorithm>

#include "platform/camera/CameraShake.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/fx/ParticleSystemComponent.h"

namespace eng {

void FeedbackPlayer::Describe(TypeBuilder<FeedbackPlayer>& t) {
    t.Field("feedbackName", &FeedbackPlayer::feedbackName)
        .Field("effects", &FeedbackPlayer::effects)
        .Method("Play", &FeedbackPlayer::Play)
        .Method("Stop", &FeedbackPlayer::Stop);
}

void FeedbackPlayer::Prepare() {
    // Done once, so that playing touches nothing but preallocated state; again only if code changed
    // the effects after creation.
    states.assign(effects.size(), EffectState{});
    // The shake service is fetched only if some effect needs it, and Fire then uses the kept
    // pointer.
    for (const FeedbackEffect& e : effects)
        if (e.kind == FeedbackKind::CameraShake && !shake) shake = &GetWorld().GetService<CameraShake>();
}

void FeedbackPlayer::OnCreate() {
    Prepare();
    // Effects hold raw pointers to other objects and their components, so the player must hear of
    // each destruction to clear them.
    GetWorld().OnObjectDestroyed.Add(this, &FeedbackPlayer::ForgetObject);
    subscribed = true;
}

void FeedbackPlayer::OnDestroy() {
    if (subscribed) GetWorld().OnObjectDestroyed.Remove(this, &FeedbackPlayer::ForgetObject);
    subscribed = false;
}

void FeedbackPlayer::OnDisable() {
    Stop();
}

bool FeedbackPlayer::ChangesTimeScale() const {
    return std::any_of(effects.begin(), effects.end(),
                       [](const FeedbackEffect& e) { return e.kind == FeedbackKind::TimeScale; });
}

// The latest end among the effects, not their sum; 0 for an empty list. The length of a camera
// shake does not count, because End() leaves it out.
float FeedbackPlayer::TotalDuration() const {
    float end = 0;
    for (const FeedbackEffect& e : effects) end = std::max(end, e.End());
    return end;
}

void FeedbackPlayer::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("fx", "cannot play the feedback \"" + feedbackName + "\" of \"" + GetObject().Name() +
                               "\": it is not active");
        return;
    }
    if (states.size() != effects.size()) Prepare();
    for (EffectState& s : states) s = EffectState{};
    elapsed = 0;
    playing = true;
    // Lets a running Advance notice that an effect it fired has called Play again.
    ++plays;
    // The frame that plays has already spent its time; the clock starts with the next one.
    playFrame = GetWorld().TimeData().frameCount;
    // Effects without a delay fire inside Play itself, not a frame later.
    Advance(0);
}

void FeedbackPlayer::Stop() {
    playing = false;
}

void FeedbackPlayer::OnUpdate() {
    if (!playing) return;
    World::TimeState& time = GetWorld().TimeData();
    // If Play came earlier in this same frame, advancing now would count time from before it. A
    // pause holds the clock, so delays resume where they were.
    if (time.frameCount == playFrame || time.paused) return;
    Advance(time.unscaledDeltaTime);
}

void FeedbackPlayer::Advance(float realDelta) {
    elapsed += realDelta;
    const long play = plays;
    bool pending = false;
    for (size_t i = 0; i < effects.size(); ++i) {
        EffectState& s = states[i];
        if (s.done) continue;
        const FeedbackEffect& e = effects[i];
        // Time since this effect's own start; negative while its delay still runs. With a delay of
        // 0.5 and 0.3 elapsed it is -0.2, so the effect stays pending.
        float local = elapsed - std::max(0.0f, e.delay);
        if (local < 0) {
            pending = true;
            continue;
        }
        if (e.kind == FeedbackKind::TimeScale) {
            World::TimeState& time = GetWorld().TimeData();
            if (!s.started) {
                s.started = true;
                // Read when the effect starts, not at Play, so a delayed ramp begins from whatever
                // scale is in force by then, including one set by an effect earlier in the list.
                s.fromScale = time.timeScale;
            }
            time.timeScale = std::max(0.0f, e.TimeScaleAt(local, s.fromScale));
            // Tested after the scale is written, so a long frame that jumps past the end still
            // applies the end scale before the effect is done.
            s.done = elapsed >= e.End();
            pending |= !s.done;
            continue;
        }
        // Marked before firing, because Fire can call back into this player. Marking it afterwards
        // could overwrite the fresh state of a restart.
        s.done = true;
        Fire(e);
        // An activation may have stopped or restarted this player.
        if (!playing || plays != play) return;
    }
    // Reached only if no fired effect stopped or restarted the player, so it cannot undo such a
    // change.
    playing = pending;
}

void FeedbackPlayer::Fire(const FeedbackEffect& e) {
    switch (e.kind) {
        case FeedbackKind::None:
        case FeedbackKind::TimeScale:
            break;
        case FeedbackKind::CameraShake:
            if (shake) shake->AddImpulse(e.amplitude, e.duration, e.frequency);
            break;
        case FeedbackKind::Particles:
            if (e.particles) e.particles->Play();
            break;
        case FeedbackKind::Sound:
            if (e.sound) e.sound->Play();
            break;
        case FeedbackKind::Haptic:
            Haptics::Play(e.haptic);
            break;
        case FeedbackKind::SetActive:
            if (e.object) e.object->SetActive(e.active);
            break;
        case FeedbackKind::Call:
            e.calls.Invoke();
            break;
    }
}

// Clears every reference to the destroyed object. Particles, sounds and call targets are
// components, so they are matched through their owner, which requires them to be still alive when
// this runs.
void FeedbackPlayer::ForgetObject(Object& object) {
    for (FeedbackEffect& e : effects) {
        if (e.object == &object) e.object = nullptr;
        if (e.particles && &e.particles->GetObject() == &object) e.particles = nullptr;
        if (e.sound && &e.sound->GetObject() == &object) e.sound = nullptr;
        // A matching call is blanked, not erased, so the others keep their positions in the list.
        for (CallList::Call& c : e.calls.calls)
            if (c.target && &c.target->GetObject() == &object) c = {};
    }
}

}  // namespace eng

/*
 * Moves values along eased curves and hands them to setter functions, using slots set aside
 * beforehand. A new tween takes an index from the free list and joins the active list. Update
 * walks that list: a tween first uses up its delay, Begin then fixes its start and end, and from
 * there on the position advances and Write eases it into the setter. Calls that take a handle go
 * through Find, which turns away stale ones. The updating flag and the userCalls depth show when a
 * tween's own function may be on the stack, and slots are neither moved nor freed during that
 * time.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/core/Log.h"

// Sections: value packing, the curve of each kind, the builder, creation, control, targets, frame.
//
// Killing only marks a slot dead and bumps its generation; the slot's functions are destroyed and the
// slot returned to the free list in Compact, at the end of Update or when a new tween needs a slot
// outside any callback. That keeps a setter or callback that kills its own tween (or its target)
// from destroying the function it is running in.

namespace eng {

namespace {

constexpr const char* kTag = "tween";

void Store(float* d, float v) {
    d[0] = v;
}
void Store(float* d, Vec3 v) {
    d[0] = v.x, d[1] = v.y, d[2] = v.z;
}
void Store(float* d, Color c) {
    d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a;
}
void Store(float* d, Quat q) {
    d[0] = q.x, d[1] = q.y, d[2] = q.z, d[3] = q.w;
}

template <typename T>
T Load(const float* d) {
    if constexpr (std::is_same_v<T, float>) return d[0];
    if constexpr (std::is_same_v<T, Vec3>) return {d[0], d[1], d[2]};
    if constexpr (std::is_same_v<T, Color>) return {d[0], d[1], d[2], d[3]};
    if constexpr (std::is_same_v<T, Quat>) return {d[0], d[1], d[2], d[3]};
}

// Unlike eng::Slerp, t may leave 0..1, so Back and Elastic curves overshoot rotations too.
Quat SlerpUnclamped(Quat a, Quat b, float t) {
    float d = Dot(a, b);
    // A quaternion and its negation are the same rotation, but a negative dot product means the
    // path between these two is the long way round. Flipping b selects the shorter arc.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // For nearly equal rotations sin(theta) approaches zero and the division below would lose its
    // precision; rounding can also lift d above 1, where acos has no result. Plain linear weights
    // are close enough here (theta is under about 0.032 radians), and the final Normalized
    // restores unit length.
    if (d > 0.9995f) {
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(d);
        float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

// Offset of a punch as a share of the punch vector at normalized time u: vibrato + 1 half-sine swings,
// each smaller than the one before so the last dies out at the end; the back-swings (odd ones) are
// scaled by the elasticity.
float PunchWave(float u, int vibrato, float elasticity) {
    // With vibrato 1 there are two swings: u = 0.25 gives x = 0.5, k = 0 and the full height 1; u
    // = 0.75 gives x = 1.5, k = 1, height 0.5 and so -0.5 times the elasticity.
    if (u <= 0.0f || u >= 1.0f) return 0.0f;
    int swings = vibrato + 1;
    float x = u * static_cast<float>(swings);
    // Just below u = 1 the product can round up to the number of swings, so k is held at the last
    // one.
    int k = std::min(static_cast<int>(x), swings - 1);
    float height = 1.0f - static_cast<float>(k) / static_cast<float>(swings);
    float w = height * std::sin(kPi * (x - static_cast<float>(k)));
    return k % 2 == 0 ? w : -w * elasticity;
}

}  // namespace

// --- The builder.

Tween& Tween::SetEase(EaseType type, float overshoot) {
    EaseShape shape;
    shape.overshoot = overshoot;
    return SetEase(type, shape);
}

Tween& Tween::SetEase(EaseType type, const EaseShape& shape) {
    if (auto* s = system ? system->Find(handle) : nullptr) {
        s->ease = type;
        s->shape = shape;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Ignored once the delay is over, though a rewound tween accepts it again. The value is stored
    // twice: delayLeft counts down, while delay lets RewindAt restore the full wait.
    if (auto* s = system ? system->Find(handle) : nullptr; s && !s->running) {
        s->delay = std::max(0.0f, seconds);
        s->delayLeft = s->delay;
    }
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto* s = system ? system->Find(handle) : nullptr) {
        s->loops = count < 0 ? -1 : std::max(1, count);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
    if (auto* s = system ? system->Find(handle) : nullptr) s->realTime = realTime;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Begin works the offset into start and end once, and a rewind keeps those values, so the flag
    // could no longer change anything after the capture. The same holds for From.
    if (auto* s = system ? system->Find(handle) : nullptr; s && !s->captured) s->relative = relative;
    return *this;
}

Tween& Tween::From() {
    if (auto* s = system ? system->Find(handle) : nullptr; s && !s->captured) s->from = true;
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    if (auto* s = system ? system->Find(handle) : nullptr) s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetLink(const void* owner) {
    if (auto* s = system ? system->Find(handle) : nullptr) s->link = owner;
    return *this;
}

Tween& Tween::Pause() {
    if (system) system->Pause(handle);
    return *this;
}

Tween& Tween::Play() {
    if (system) system->Play(handle);
    return *this;
}

Tween& Tween::Rewind() {
    if (system) system->Rewind(handle);
    return *this;
}

void Tween::Kill(bool complete) {
    if (system) system->Kill(handle, complete);
}

bool Tween::IsActive() const {
    return system && system->IsActive(handle);
}
bool Tween::IsPlaying() const {
    return system && system->IsPlaying(handle);
}

// --- Slots and creation.

TweenSystem::TweenSystem(std::size_t capacity) {
    Reserve(capacity);
}

bool TweenSystem::Reserve(std::size_t capacity) {
    // Resizing moves the slots, while Begin, Write and Complete hold references into them and may
    // be running a function stored there.
    if (updating || userCalls > 0) {
        Log::Warning(kTag, "Reserve refused while tweens update; reserve at load time");
        return false;
    }
    if (capacity <= slots.size()) return true;
    std::size_t old = slots.size();
    slots.resize(capacity);
    // An index is either free or active, so room for capacity entries is enough in both lists and
    // later pushes do not allocate. Growing from 0 to 4 pushes 3, 2, 1, 0, and Make then hands out
    // slot 0 first.
    freeList.reserve(capacity);
    active.reserve(capacity);
    // Lowest index on top of the free list.
    for (std::size_t i = capacity; i-- > old;) freeList.push_back(static_cast<std::uint32_t>(i));
    return true;
}

std::size_t TweenSystem::ActiveCount() const {
    // The active list still holds killed slots until the next Compact, so its size alone would
    // count too many.
    return static_cast<std::size_t>(
        std::count_if(active.begin(), active.end(), [&](std::uint32_t i) { return slots[i].live; }));
}

TweenSystem::Slot* TweenSystem::Find(TweenHandle handle) {
    return const_cast<Slot*>(static_cast<const TweenSystem*>(this)->Find(handle));
}

const TweenSystem::Slot* TweenSystem::Find(TweenHandle handle) const {
    if (handle.IsNull() || handle.index >= slots.size()) return nullptr;
    const Slot& s = slots[handle.index];
    // MarkDead raises the generation, which cuts off older handles: after slot 5 dies at
    // generation 3 it stands at 4, and a handle {5, 3} finds nothing even when the slot is live
    // again.
    return s.live && s.generation == handle.generation ? &s : nullptr;
}

// Expects four floats in given, whatever the kind; the callers leave the unused ones at zero. The
// getter is not called here but in Begin.
Tween TweenSystem::Make(const void* target, Kind kind, float duration, Accessors access, const float* given) {
    // Slots killed since the last cleanup can be reclaimed here, but only while no tween function
    // is running. Inside a callback they still count as taken.
    if (freeList.empty() && dirty && !updating && userCalls == 0) Compact();
    if (freeList.empty()) {
        Log::Warning(kTag, "every tween slot is taken; the tween is dropped (reserve more at load time)");
        return {};
    }
    std::uint32_t index = freeList.back();
    freeList.pop_back();
    Slot& s = slots[index];
    // The reset below would put the generation back to 1 and could make old handles valid again,
    // so it is carried over.
    std::uint32_t generation = s.generation;
    s = Slot{};
    s.generation = generation;
    s.live = true;
    s.kind = kind;
    s.target = target;
    s.duration = std::max(0.0f, duration);
    s.access = std::move(access);
    std::copy(given, given + 4, s.given);
    active.push_back(index);
    return {this, {index, generation}};
}

Tween TweenSystem::To(const void* target, TweenGetter<float> getter, TweenSetter<float> setter, float to,
                      float duration) {
    // Write calls the setter without a check, so a tween without one is never created. A missing
    // getter is allowed, because Begin substitutes a default value.
    if (!setter) return {};
    float given[4] = {};
    Store(given, to);
    return Make(target, Kind::Float, duration, Access<float>{std::move(getter), std::move(setter)}, given);
}

Tween TweenSystem::To(const void* target, TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 to,
                      float duration) {
    if (!setter) return {};
    float given[4] = {};
    Store(given, to);
    return Make(target, Kind::Vec3, duration, Access<Vec3>{std::move(getter), std::move(setter)}, given);
}

Tween TweenSystem::To(const void* target, TweenGetter<Color> getter, TweenSetter<Color> setter, Color to,
                      float duration) {
    if (!setter) return {};
    float given[4] = {};
    Store(given, to);
    return Make(target, Kind::Color, duration, Access<Color>{std::move(getter), std::move(setter)}, given);
}

Tween TweenSystem::Rotate(const void* target, TweenGetter<Quat> getter, TweenSetter<Quat> setter, Quat to,
                          float duration) {
    if (!setter) return {};
    float given[4] = {};
    // SlerpUnclamped takes the dot product as the cosine of an angle, which holds only for unit
    // quaternions.
    Store(given, to.Normalized());
    return Make(target, Kind::Quat, duration, Access<Quat>{std::move(getter), std::move(setter)}, given);
}

Tween TweenSystem::RotateEuler(const void* target, TweenGetter<Vec3> getter, TweenSetter<Vec3> setter,
                               Vec3 toDegrees, float duration) {
    // Plain numbers per axis: no wrapping, which is what makes full turns possible.
    return To(target, std::move(getter), std::move(setter), toDegrees, duration);
}

Tween TweenSystem::Punch(const void* target, TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 punch,
                         float duration, int vibrato, float elasticity) {
    if (!setter) return {};
    float given[4] = {};
    Store(given, punch);
    Tween t = Make(target, Kind::Punch, duration, Access<Vec3>{std::move(getter), std::move(setter)}, given);
    // Make returns a null tween when no slot is free, and Find then gives nullptr. The linear ease
    // set here is only a starting point; a later SetEase replaces it.
    if (Slot* s = Find(t)) {
        s->ease = EaseType::Linear;
        // PunchWave divides by vibrato + 1, so -1 would make it divide by zero.
        s->vibrato = std::max(0, vibrato);
        s->elasticity = Clamp01(elasticity);
    }
    return t;
}

// --- The curve of each kind.

bool TweenSystem::Begin(std::uint32_t index) {
    Slot& s = slots[index];
    s.running = true;
    s.delayLeft = 0;
    // After a rewind the old start and end are used again and the getter is not called, so a
    // replay covers the same range even if the value has changed since.
    if (s.captured) return true;
    std::uint32_t generation = s.generation;
    float current[4] = {};
    ++userCalls;
    std::visit(
        [&](auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (!std::is_same_v<A, std::monostate>) {
                using T = decltype(a.getter());
                Store(current, a.getter ? a.getter() : T{});
            }
        },
        s.access);
    --userCalls;
    // A getter that kills its own tween has raised the generation. The slot cannot have been
    // reused in the meantime, because userCalls kept Compact from running.
    if (s.generation != generation) return false;

    // A punch ends where it starts. Its vector stays in given, and Write adds a share of it to
    // start.
    if (s.kind == Kind::Punch) {
        std::copy(current, current + 4, s.start);
        std::copy(current, current + 4, s.end);
    } else {
        float other[4];
        std::copy(s.given, s.given + 4, other);
        // Rotations are combined by multiplication, since adding quaternion components does not
        // add up their turns.
        if (s.relative && s.kind == Kind::Quat) {
            Store(other, Load<Quat>(current) * Load<Quat>(s.given));
        } else if (s.relative) {
            for (int i = 0; i < 4; ++i) other[i] += current[i];
        }
        // With a current value of 2 and a given value of 5, a plain tween runs from 2 to 5 and a
        // relative one from 2 to 7; From swaps the ends, so relative and From together run from 7
        // to 2.
        std::copy(s.from ? other : current, (s.from ? other : current) + 4, s.start);
        std::copy(s.from ? current : other, (s.from ? current : other) + 4, s.end);
    }
    s.captured = true;
    return true;
}

void TweenSystem::Write(Slot& s, float t) {
    float e = Ease(s.ease, t, s.shape);
    float v[4];
    if (s.kind == Kind::Punch) {
        float w = PunchWave(e, s.vibrato, s.elasticity);
        for (int i = 0; i < 4; ++i) v[i] = s.start[i] + s.given[i] * w;
    } else if (e == 0.0f || e == 1.0f) {
        // Exact ends: a finished move lands on its end value, a rewound one on its start.
        std::copy(e == 0.0f ? s.start : s.end, (e == 0.0f ? s.start : s.end) + 4, v);
    } else if (s.kind == Kind::Quat) {
        Store(v, SlerpUnclamped(Load<Quat>(s.start), Load<Quat>(s.end), e));
    } else {
        // An eased value outside 0..1 is let through on purpose of the curve: from 10 to 20, e =
        // 1.1 writes 21.
        for (int i = 0; i < 4; ++i) v[i] = s.start[i] + (s.end[i] - s.start[i]) * e;
    }
    // The raised depth keeps this slot and its setter in place while the setter runs. The setter
    // may still kill the tween, so a caller that changes the slot afterwards has to compare
    // generations first.
    ++userCalls;
    std::visit(
        [&](auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (!std::is_same_v<A, std::monostate>) {
                using T = decltype(a.getter());
                a.setter(Load<T>(v));
            }
        },
        s.access);
    --userCalls;
}

void TweenSystem::MarkDead(Slot& s) {
    s.live = false;
    // Generation 0 marks a null handle, so the counter skips it when it wraps around.
    if (++s.generation == 0) s.generation = 1;
    dirty = true;
}

void TweenSystem::Complete(std::uint32_t index) {
    Slot& s = slots[index];
    // Where the last loop ends; an endless tween ends where its current loop does.
    int lastLeg = s.loops < 0 ? s.loopsDone : s.loops - 1;
    float t = s.loopType == LoopType::Yoyo && lastLeg % 2 == 1 ? 0.0f : 1.0f;
    // Dead first: the setter and the callback may look at or kill this tween, and see it finished.
    MarkDead(s);
    Write(s, t);
    if (s.onComplete) {
        // The callback runs from a local, so what it captured is released on leaving this block
        // instead of waiting for Compact.
        TweenCallback callback = std::move(s.onComplete);
        ++userCalls;
        callback();
        --userCalls;
    }
}

void TweenSystem::KillAt(std::uint32_t index, bool complete) {
    if (!complete) {
        MarkDead(slots[index]);
        return;
    }
    // A tween still in its delay does not know its end value yet, so Begin reads it first and the
    // rest of the delay is skipped. If the getter kills the tween, there is nothing left to
    // complete.
    if (!slots[index].running && !Begin(index)) return;
    Complete(index);
}

void TweenSystem::RewindAt(std::uint32_t index) {
    Slot& s = slots[index];
    s.paused = true;
    s.running = false;
    s.delayLeft = s.delay;
    s.position = 0;
    s.loopsDone = 0;
    // Comes last so that a setter which plays or kills the tween has the final word. A tween that
    // never began has no start value to write. The captured flag stays set for the replay.
    if (s.captured) Write(s, 0.0f);
}

// --- Control of one tween.

bool TweenSystem::IsActive(TweenHandle handle) const {
    return Find(handle) != nullptr;
}

// A tween still waiting for its delay counts as playing.
bool TweenSystem::IsPlaying(TweenHandle handle) const {
    const Slot* s = Find(handle);
    return s && !s->paused;
}

void TweenSystem::Kill(TweenHandle handle, bool complete) {
    if (Find(handle)) KillAt(handle.index, complete);
}

void TweenSystem::Pause(TweenHandle handle) {
    if (Slot* s = Find(handle)) s->paused = true;
}

void TweenSystem::Play(TweenHandle handle) {
    if (Slot* s = Find(handle)) s->paused = false;
}

void TweenSystem::Rewind(TweenHandle handle) {
    if (Find(handle)) RewindAt(handle.index);
}

// --- Every tween of a target. Only the tweens alive on entry are visited: callbacks may append new
// ones (never reallocating, the list is reserved to the capacity).

void TweenSystem::KillTarget(const void* target, bool complete) {
    if (!target) return;
    // Positions in the list hold during the loop: Compact does not run while a callback is on the
    // stack. Liveness is tested at each step because a callback may have killed tweens further on.
    std::size_t count = active.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t index = active[i];
        if (slots[index].live && slots[index].target == target) KillAt(index, complete);
    }
}

void TweenSystem::KillLinked(const void* owner) {
    if (!owner) return;
    std::size_t count = active.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t index = active[i];
        if (slots[index].live && slots[index].link == owner) KillAt(index, false);
    }
}

void TweenSystem::RewindTarget(const void* target) {
    if (!target) return;
    std::size_t count = active.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t index = active[i];
        if (slots[index].live && slots[index].target == target) RewindAt(index);
    }
}

void TweenSystem::PauseTarget(const void* target) {
    if (!target) return;
    // Setting a flag runs no user function, so the list cannot change here and needs no saved
    // count.
    for (std::uint32_t index : active) {
        if (slots[index].live && slots[index].target == target) slots[index].paused = true;
    }
}

void TweenSystem::PlayTarget(const void* target) {
    if (!target) return;
    for (std::uint32_t index : active) {
        if (slots[index].live && slots[index].target == target) slots[index].paused = false;
    }
}

int TweenSystem::CountTarget(const void* target) const {
    if (!target) return 0;
    return static_cast<int>(std::count_if(active.begin(), active.end(), [&](std::uint32_t i) {
        return slots[i].live && slots[i].target == target;
    }));
}

void TweenSystem::KillAll(bool complete) {
    std::size_t count = active.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (slots[active[i]].live) KillAt(active[i], complete);
    }
    // From inside a callback the slots are only marked dead, and a later Compact frees them.
    if (!updating && userCalls == 0) Compact();
}

// --- The frame.

void TweenSystem::Update(float scaledDelta, float realDelta) {
    if (updating) {
        Log::Warning(kTag, "Update called from inside a tween callback; ignored");
        return;
    }
    updating = true;
    // Tweens made by callbacks during this loop sit past `count` and wait for the next frame, so a
    // chain of zero-length tweens cannot spin forever.
    std::size_t count = active.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t index = active[i];
        const Slot& s = slots[index];
        if (s.live && !s.paused) Advance(index, std::max(0.0f, s.realTime ? realDelta : scaledDelta));
    }
    updating = false;
    // Update may itself have been called from a callback that a completing kill outside the frame
    // is running. That function is still on the stack then, so the cleanup waits.
    if (dirty && userCalls == 0) Compact();
}

void TweenSystem::Advance(std::uint32_t index, float dt) {
    Slot& s = slots[index];
    if (!s.running) {
        s.delayLeft -= dt;
        if (s.delayLeft > 0.0f) return;
        // Taken before Begin, which clears delayLeft. With 0.010 s left and a frame of 0.016 s,
        // the tween starts 0.006 s in; without a delay it gets the whole frame.
        dt = -s.delayLeft;  // the part of the frame after the delay
        if (!Begin(index)) return;
    }
    bool yoyo = s.loopType == LoopType::Yoyo;
    if (s.duration <= 0.0f) {
        // Every finite loop ends at once; an endless tween ends one loop per frame.
        if (s.loops >= 0) {
            Complete(index);
            return;
        }
        // The setter may kill the tween, and a dead slot's loop count is left alone. The count
        // only flips between 0 and 1, so an endless tween cannot overflow it.
        std::uint32_t generation = s.generation;
        Write(s, yoyo && s.loopsDone % 2 == 1 ? 0.0f : 1.0f);
        if (s.generation == generation) s.loopsDone = (s.loopsDone + 1) % 2;
        return;
    }
    s.position += dt;
    if (s.position >= s.duration) {
        // A long frame can cover several loops: with a duration of 1 and a position of 2.3, legs
        // is 2 and 0.3 remains. The clamp catches rounding and keeps the position below the
        // duration, so t stays under 1.
        float legs = std::floor(s.position / s.duration);
        s.position = std::clamp(s.position - legs * s.duration, 0.0f, std::nextafter(s.duration, 0.0f));
        if (s.loops >= 0) {
            // Compared as floats because a tiny duration can make legs too large for an int. Past
            // this test legs is smaller than loops, and the cast below fits. With 3 loops, 1 done
            // and 2 legs passed, the tween completes.
            if (static_cast<float>(s.loopsDone) + legs >= static_cast<float>(s.loops)) {
                s.loopsDone = s.loops - 1;
                Complete(index);
                return;
            }
            s.loopsDone += static_cast<int>(legs);
        } else {
            // Endless: only the direction of the current loop matters.
            s.loopsDone = (s.loopsDone + static_cast<int>(std::fmod(legs, 2.0f))) % 2;
        }
    }
    float t = s.position / s.duration;
    // Time is mirrored before easing, so the way back retraces the same curve in reverse.
    Write(s, yoyo && s.loopsDone % 2 == 1 ? 1.0f - t : t);
}

// Destroys stored functions, so callers first make sure that none is running. Live entries slide
// forward in place and keep their creation order: {4, 7, 2} with 7 dead becomes {4, 2}, and 7 is
// the next slot handed out.
void TweenSystem::Compact() {
    std::size_t kept = 0;
    for (std::uint32_t index : active) {
        Slot& s = slots[index];
        if (s.live) {
            active[kept++] = index;
        } else {
            s.access = std::monostate{};
            s.onComplete = nullptr;
            freeList.push_back(index);
        }
    }
    active.resize(kept);
    dirty = false;
}

}  // namespace eng

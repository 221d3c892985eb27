#pragma once
// Tweens: values driven over time through a setter, in preallocated slots.
//
// Sections: handles, the fluent builder, the system (creation, control, targets, frame).
//
// A tween reads its start value through its getter when it starts (after its delay), then writes
// the eased value through its setter once per Update. Every tween carries a target key (the object
// or element it animates, never dereferenced) so that all tweens of one target can be found; the
// engine kills them when the target is destroyed. Durations and delays are seconds of game time, or
// of real time after SetUpdate(true). Main thread only.
//
// Easing: a tween that names none uses kDefaultEase (OutQuad), except punches, whose time runs
// linearly because their swings already give them their shape.

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/core/InplaceFunction.h"
#include "platform/core/Math.h"
#include "platform/tween/Easing.h"

namespace eng {

class TweenSystem;

// A tween slot and the generation it had when the tween was made; once the tween finishes or is
// killed the handle is harmlessly invalid, also after the slot has been reused.
struct TweenHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no tween

    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const TweenHandle&) const = default;
};

enum class LoopType {
    Restart,  // every loop starts again from the start value
    Yoyo,     // every loop reverses direction; N loops are N legs
};

using TweenCallback = InplaceFunction<void()>;
template <typename T>
using TweenGetter = InplaceFunction<T()>;
template <typename T>
using TweenSetter = InplaceFunction<void(T)>;

// A handle with the system beside it, for setting a new tween up in one expression:
//   tweens.To(&obj, getter, setter, 1.0f, 0.3f).SetEase(EaseType::OutBack).OnComplete(done);
// Options take effect when set before the tween starts (in practice: in the frame that made it).
// Every call on a finished or killed tween does nothing.
class Tween {
public:
    Tween() = default;
    Tween(TweenSystem* system, TweenHandle handle) : system(system), handle(handle) {}

    TweenHandle Handle() const { return handle; }
    operator TweenHandle() const { return handle; }

    Tween& SetEase(EaseType type, float overshoot = kDefaultOvershoot);
    Tween& SetEase(EaseType type, const EaseShape& shape);
    // Seconds on the tween's clock before it reads its start value and begins; once, not per loop.
    Tween& SetDelay(float seconds);
    // count: how many times it plays (1: once, -1: endlessly; 0 counts as 1).
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // true: real time, unaffected by the time scale; false (the default): game time.
    Tween& SetUpdate(bool realTime);
    // The end value is an offset from the start value (for rotations: turned by it in the start's
    // own frame). Ignored by punches.
    Tween& SetRelative(bool relative = true);
    // Swaps the ends: the tween runs from the given value to the value the getter reads at start.
    // Ignored by punches.
    Tween& From();
    // Runs once after the last loop, or when killed with complete = true.
    Tween& OnComplete(TweenCallback callback);
    // Ties the tween to what its functions capture (usually the component that made it) when that
    // is not the target: KillLinked(owner) ends it without completing. The world's tween service
    // does so as each component is destroyed, so a callback never runs on a freed component.
    Tween& SetLink(const void* owner);

    Tween& Pause();
    Tween& Play();
    Tween& Rewind();
    void Kill(bool complete = false);
    bool IsActive() const;
    bool IsPlaying() const;

private:
    TweenSystem* system = nullptr;
    TweenHandle handle;
};

class TweenSystem {
public:
    static constexpr std::size_t kDefaultCapacity = 1024;

    explicit TweenSystem(std::size_t capacity = kDefaultCapacity);
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // Grows the slots to at least `capacity`. Not during Update (the frame must not allocate);
    // call it at load time. Returns false when refused.
    bool Reserve(std::size_t capacity);
    std::size_t Capacity() const { return slots.size(); }
    // Tweens alive now (running, waiting for their delay or paused).
    std::size_t ActiveCount() const;

    // --- Creation. When every slot is taken a warning is logged and the returned tween is null.
    // A tween made during Update (from a callback) first advances in the next Update. A null getter
    // starts from the type's default value (0, zero vector, identity, white).

    Tween To(const void* target, TweenGetter<float> getter, TweenSetter<float> setter, float to,
             float duration);
    Tween To(const void* target, TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 to, float duration);
    Tween To(const void* target, TweenGetter<Color> getter, TweenSetter<Color> setter, Color to,
             float duration);
    // The shortest way from the start rotation to `to`.
    Tween Rotate(const void* target, TweenGetter<Quat> getter, TweenSetter<Quat> setter, Quat to,
                 float duration);
    // Euler angles in degrees interpolated as plain numbers, so 0 -> 360 about y is a full turn.
    Tween RotateEuler(const void* target, TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 toDegrees,
                      float duration);
    // Swings from the start value toward start + punch and back, ending exactly at the start.
    // vibrato: swings after the first push (0: one move out and back). elasticity 0..1: how far each
    // back-swing goes past the start, as a share of the swing before it. Works for positions,
    // scales and Euler degrees alike.
    Tween Punch(const void* target, TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 punch,
                float duration, int vibrato = 10, float elasticity = 1.0f);

    // --- Control of one tween. All are safe on null, finished or reused handles.

    bool IsActive(TweenHandle handle) const;
    // Active and not paused.
    bool IsPlaying(TweenHandle handle) const;
    // complete = true: the value jumps to where the last loop ends and the completion callback runs.
    void Kill(TweenHandle handle, bool complete = false);
    void Pause(TweenHandle handle);
    void Play(TweenHandle handle);
    // Back to the start value with the whole delay still to wait, and paused.
    void Rewind(TweenHandle handle);

    // --- Every tween of a target. A null key matches nothing. Safe from inside any callback,
    // including one of the tweens being killed; tweens made by completion callbacks while these
    // run are left alone.

    void KillTarget(const void* target, bool complete = false);
    void RewindTarget(const void* target);
    void PauseTarget(const void* target);
    void PlayTarget(const void* target);
    int CountTarget(const void* target) const;
    // Every tween linked to `owner` (SetLink), killed without completing.
    void KillLinked(const void* owner);
    // Scene unload.
    void KillAll(bool complete = false);

    // --- The frame: once per frame, after the delayed calls. Deltas in seconds; scaled tweens
    // take `scaledDelta`, real-time ones `realDelta`. Allocates nothing.
    void Update(float scaledDelta, float realDelta);

private:
    friend class Tween;

    enum class Kind : std::uint8_t { Float, Vec3, Color, Quat, Punch };

    template <typename T>
    struct Access {
        TweenGetter<T> getter;
        TweenSetter<T> setter;
    };
    using Accessors = std::variant<std::monostate, Access<float>, Access<Vec3>, Access<Color>, Access<Quat>>;

    struct Slot {
        std::uint32_t generation = 1;
        bool live = false;
        bool paused = false;
        bool running = false;   // delay over
        bool captured = false;  // start and end known
        bool realTime = false;
        bool relative = false;
        bool from = false;
        Kind kind = Kind::Float;
        LoopType loopType = LoopType::Restart;
        EaseType ease = kDefaultEase;
        EaseShape shape;
        const void* target = nullptr;
        const void* link = nullptr;
        float duration = 0;
        float delay = 0;
        float delayLeft = 0;
        float position = 0;  // seconds into the current loop
        int loops = 1;
        int loopsDone = 0;
        int vibrato = 0;
        float elasticity = 0;
        // Four floats hold any value kind; `given` is the value passed at creation.
        float given[4] = {};
        float start[4] = {};
        float end[4] = {};
        Accessors access;
        TweenCallback onComplete;
    };

    Slot* Find(TweenHandle handle);
    const Slot* Find(TweenHandle handle) const;
    Tween Make(const void* target, Kind kind, float duration, Accessors access, const float* given);
    void Advance(std::uint32_t index, float dt);
    // Ends the delay and reads the start and end values if not read yet; false if the getter killed
    // the tween.
    bool Begin(std::uint32_t index);
    // Writes the value at normalized time t (before easing) through the setter.
    void Write(Slot& slot, float t);
    // Marks the slot dead (its handles turn invalid at once); its functions are destroyed later,
    // in Compact, because one of them may be running now.
    void MarkDead(Slot& slot);
    // Writes the end value and runs the completion callback.
    void Complete(std::uint32_t index);
    void KillAt(std::uint32_t index, bool complete);
    void RewindAt(std::uint32_t index);
    void Compact();

    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeList;
    std::vector<std::uint32_t> active;  // live and recently killed slots, in creation order
    bool updating = false;
    int userCalls = 0;  // depth of getters, setters and callbacks now running
    bool dirty = false;
};

}  // namespace eng

/*
 * Builds ready-made tweens for an object's transform and for values that belong to an object. Each
 * function finds the tween system of the object's world, passes it a getter and a setter, and
 * returns the new tween for further setup. The object's address serves as the target key, and the
 * transform functions also capture the object by reference, so they rely on its tweens being
 * killed when it is destroyed.
 */
#include "platform/tween/Tweens.h"

#include "platform/core/Object.h"
#include "platform/tween/TweenService.h"

namespace eng::tweens {

namespace {
TweenSystem& SystemOf(Object& object) {
    return TweenService::Of(object.GetWorld()).System();
}
}  // namespace

Tween Move(Object& o, Vec3 to, float duration) {
    return SystemOf(o).To(
        &o, [&o] { return o.Position(); }, [&o](Vec3 v) { o.SetPosition(v); }, to, duration);
}

Tween LocalMove(Object& o, Vec3 to, float duration) {
    return SystemOf(o).To(
        &o, [&o] { return o.LocalPosition(); }, [&o](Vec3 v) { o.SetLocalPosition(v); }, to, duration);
}

Tween Rotate(Object& o, Quat to, float duration) {
    return SystemOf(o).Rotate(
        &o, [&o] { return o.Rotation(); }, [&o](Quat q) { o.SetRotation(q); }, to, duration);
}

Tween LocalRotate(Object& o, Quat to, float duration) {
    return SystemOf(o).Rotate(
        &o, [&o] { return o.LocalRotation(); }, [&o](Quat q) { o.SetLocalRotation(q); }, to, duration);
}

// The start angles are derived from the current quaternion, which does not record full turns:
// after a turn to 720 degrees, the next tween does not start from 720.
Tween LocalRotateEuler(Object& o, Vec3 toDegrees, float duration) {
    return SystemOf(o).RotateEuler(
        &o, [&o] { return o.LocalRotation().EulerAngles(); },
        [&o](Vec3 e) { o.SetLocalRotation(Quat::Euler(e)); }, toDegrees, duration);
}

Tween Scale(Object& o, Vec3 to, float duration) {
    return SystemOf(o).To(
        &o, [&o] { return o.LocalScale(); }, [&o](Vec3 v) { o.SetLocalScale(v); }, to, duration);
}

// Each axis runs from its own start, so an uneven scale evens out on the way: (1, 2, 1) to 3
// passes (2, 2.5, 2) at an eased value of 0.5.
Tween Scale(Object& o, float to, float duration) {
    return Scale(o, Vec3{to, to, to}, duration);
}

// Writes the captured start plus an offset, not a change to the current position. If a LocalMove
// runs on the same object, the tween created later writes last in each update and wins.
Tween PunchPosition(Object& o, Vec3 punch, float duration, int vibrato, float elasticity) {
    return SystemOf(o).Punch(
        &o, [&o] { return o.LocalPosition(); }, [&o](Vec3 v) { o.SetLocalPosition(v); }, punch, duration,
        vibrato, elasticity);
}

Tween PunchRotation(Object& o, Vec3 punchDegrees, float duration, int vibrato, float elasticity) {
    return SystemOf(o).Punch(
        &o, [&o] { return o.LocalRotation().EulerAngles(); },
        [&o](Vec3 e) { o.SetLocalRotation(Quat::Euler(e)); }, punchDegrees, duration, vibrato, elasticity);
}

Tween PunchScale(Object& o, Vec3 punch, float duration, int vibrato, float elasticity) {
    return SystemOf(o).Punch(
        &o, [&o] { return o.LocalScale(); }, [&o](Vec3 v) { o.SetLocalScale(v); }, punch, duration, vibrato,
        elasticity);
}

// The key supplies the world and the target only; the value itself may live elsewhere, behind the
// two functions.
Tween Float(Object& key, TweenGetter<float> getter, TweenSetter<float> setter, float to, float duration) {
    return SystemOf(key).To(&key, std::move(getter), std::move(setter), to, duration);
}

Tween ColorTo(Object& key, TweenGetter<Color> getter, TweenSetter<Color> setter, Color to, float duration) {
    return SystemOf(key).To(&key, std::move(getter), std::move(setter), to, duration);
}

Tween Vector(Object& key, TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 to, float duration) {
    return SystemOf(key).To(&key, std::move(getter), std::move(setter), to, duration);
}

// The empty setter is needed because To refuses a null one. Even with zero seconds, done runs in
// an update and not inside this call. It is dropped if no slot is free or the key's tweens are
// killed first.
Tween Delay(Object& key, float seconds, TweenCallback done) {
    // A zero-length tween of nothing: its delay is the timer and its completion the call.
    return SystemOf(key)
        .To(
            &key, nullptr, [](float) {}, 0.0f, 0.0f)
        .SetDelay(seconds)
        .OnComplete(std::move(done));
}

TargetTweens Of(Object& object) {
    return TargetTweens(SystemOf(object), &object);
}

}  // namespace eng::tweens

#pragma once
// The usual tweens of an object, each keyed by the object (so eng::tweens::Of(object) reaches them and
// they die with it) and made in the object's world's TweenService. Options go on the returned Tween:
//   eng::tweens::Move(door, {0, 3, 0}, 0.4f).SetEase(eng::EaseType::OutBack).SetUpdate(true);
// Durations are seconds of game time unless SetUpdate(true). Positions in world units, angles in
// degrees. Main thread only.
//
// Elements of other modules (text and image colours, canvas-group alpha) bind their own values with
// Float / ColorTo / Vector, keyed by their object.

#include "platform/core/Math.h"
#include "platform/tween/TweenSystem.h"

namespace eng {

class Object;

namespace tweens {

// World position.
Tween Move(Object& object, Vec3 to, float duration);
Tween LocalMove(Object& object, Vec3 to, float duration);
// World rotation, the shortest way.
Tween Rotate(Object& object, Quat to, float duration);
Tween LocalRotate(Object& object, Quat to, float duration);
// Local Euler angles interpolated as numbers, so {0, 720, 0} from zero is two full turns about up.
Tween LocalRotateEuler(Object& object, Vec3 toDegrees, float duration);
Tween Scale(Object& object, Vec3 to, float duration);
Tween Scale(Object& object, float to, float duration);

// Swings away by `punch` and back, ending where it started (local values; rotation in Euler degrees).
Tween PunchPosition(Object& object, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchRotation(Object& object, Vec3 punchDegrees, float duration, int vibrato = 10,
                    float elasticity = 1.0f);
Tween PunchScale(Object& object, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);

// Any value through a getter and a setter, keyed by `key`. The functions must not outlive what they
// touch; keying by the owning object ends them with it.
Tween Float(Object& key, TweenGetter<float> getter, TweenSetter<float> setter, float to, float duration);
Tween ColorTo(Object& key, TweenGetter<Color> getter, TweenSetter<Color> setter, Color to, float duration);
Tween Vector(Object& key, TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 to, float duration);

// A timer: calls `done` after `seconds` (game time, or real time after SetUpdate(true)); killing the
// tween cancels it, killing with complete = true calls it at once.
Tween Delay(Object& key, float seconds, TweenCallback done);

// Every tween keyed by one object.
class TargetTweens {
public:
    TargetTweens(TweenSystem& system, const void* key) : system(system), key(key) {}
    void Kill(bool complete = false) { system.KillTarget(key, complete); }
    void Rewind() { system.RewindTarget(key); }
    void Pause() { system.PauseTarget(key); }
    void Play() { system.PlayTarget(key); }
    int Count() const { return system.CountTarget(key); }

private:
    TweenSystem& system;
    const void* key;
};
TargetTweens Of(Object& object);

}  // namespace tweens
}  // namespace eng

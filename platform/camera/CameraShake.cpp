/*
 * Keeps a list of impulses that Advance ages once a frame and sums into one offset and roll,
 * rebuilt from zero so nothing drifts.
 */
#include "platform/camera/CameraShake.h"

#include <cmath>

namespace eng {

CameraShake::CameraShake(World& w) : world(w) {
    impulses.reserve(32);
    world.AddSystem(SystemPhase::LateSystems, this, [this](float) { Advance(Time::UnscaledDeltaTime()); });
}

CameraShake::~CameraShake() {
    world.RemoveSystems(this);
}

void CameraShake::AddImpulse(float amplitude, float duration, float frequency) {
    if (amplitude <= 0.0f || duration <= 0.0f) return;
    // With 32 impulses running, the oldest makes room.
    if (impulses.size() >= 32) impulses.erase(impulses.begin());
    impulses.push_back({amplitude, duration, frequency, 0.0f, static_cast<float>(impulses.size()) * 1.7f});
}

void CameraShake::Advance(float realDelta) {
    offset = {};
    roll = 0;
    // The index moves on only when an impulse survives, since an erase shifts the next one into
    // its place.
    for (size_t i = 0; i < impulses.size();) {
        Impulse& s = impulses[i];
        s.age += realDelta;
        if (s.age >= s.duration) {
            impulses.erase(impulses.begin() + static_cast<long>(i));
            continue;
        }
        // The fade is squared for a soft tail: halfway through, an amplitude of 0.4 is down to
        // 0.1.
        float fade = 1.0f - s.age / s.duration;
        float a = s.amplitude * fade * fade;
        float t = s.age * s.frequency * 2.0f * kPi + s.phase;
        // Incommensurate frequencies per axis so the shake does not trace a visible loop.
        offset += Vec3{std::sin(t), std::sin(t * 1.31f + 1.0f), std::sin(t * 0.77f + 2.0f) * 0.5f} * a;
        roll += std::sin(t * 0.9f + 0.5f) * a * 10.0f;
        ++i;
    }
}

}  // namespace eng

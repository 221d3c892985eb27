#pragma once
// Camera shake by impulse: feedback players and game code add impulses; the main camera reads the
// summed offset each frame. A per-world service. Real time, so a shake in slow motion still reads.

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace eng {

class CameraShake : public WorldService {
public:
    explicit CameraShake(World& world);
    ~CameraShake() override;

    // A shake of `amplitude` world units that fades out over `duration` real seconds, oscillating at
    // `frequency` Hz.
    void AddImpulse(float amplitude, float duration, float frequency = 20.0f);
    // The current positional offset and roll (degrees) to apply to the rendering camera.
    Vec3 Offset() const { return offset; }
    float Roll() const { return roll; }
    bool Active() const { return !impulses.empty(); }
    void Clear() { impulses.clear(); }

private:
    struct Impulse {
        float amplitude, duration, frequency, age, phase;
    };
    void Advance(float realDelta);

    World& world;
    std::vector<Impulse> impulses;
    Vec3 offset{};
    float roll = 0;
};

}  // namespace eng

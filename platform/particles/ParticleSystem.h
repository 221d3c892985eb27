#pragma once
// A particle effect simulated on the CPU. The engine owns one per effect object and calls Simulate
// once a frame with the object's world pose and the frame's game delta; the renderer and the game read
// the live particles afterwards. Every buffer is sized to maxParticles at construction: playing,
// stopping and simulating never allocate. Draws come from the system's own generator, so the same
// seed and the same calls give the same particles. Main thread only.
//
// Live particles are kept in birth order (oldest first); index i of Positions(), Colors() and Sizes()
// is the same particle.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/particles/ParticleSystemSettings.h"

namespace eng {

class ParticleSystem {
public:
    // Plays at once when settings.playOnAwake is set. `seed` overrides settings.seed when non-zero.
    explicit ParticleSystem(const ParticleSystemSettings& settings, std::uint32_t seed = 0);

    // Starts emitting from the start of the cycle (time 0, bursts armed). Live particles stay.
    // No effect while already playing.
    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    // Removes every live particle; emission goes on if playing.
    void Clear();
    // Restarts the generator; the next draws repeat those after construction with this seed.
    void SetSeed(std::uint32_t seed);

    // Emitting: after Play until Stop or the end of a non-looping cycle.
    bool IsPlaying() const { return playing; }
    // Emitting or with live particles.
    bool IsAlive() const { return playing || count > 0; }
    int ParticleCount() const { return count; }
    int MaxParticles() const { return settings.maxParticles; }
    // Seconds into the current emission cycle.
    float Time() const { return time; }

    // Advances by `dt` seconds of game time: ages and moves live particles, removes those past their
    // lifetime, then emits. The pose is the emitter's world position and rotation this frame. In world
    // space, particles born during the step are spread along the emitter's path since the last step,
    // so a fast emitter leaves a trail and not clumps; Play and Clear forget that path.
    void Simulate(float dt, Vec3 emitterPosition, Quat emitterRotation);

    // Live particles as of the last Simulate (or Clear): world positions, current colours and sizes.
    std::span<const Vec3> Positions() const { return {worldPositions.data(), size_t(count)}; }
    std::span<const Color> Colors() const { return {colors.data(), size_t(count)}; }
    std::span<const float> Sizes() const { return {sizes.data(), size_t(count)}; }

    // Applies to particles born from now on.
    const MinMaxFloat& StartLifetime() const { return settings.startLifetime; }
    void SetStartLifetime(MinMaxFloat lifetime);

    const ParticleSystemSettings& Settings() const { return settings; }

private:
    struct Particle {
        Vec3 position;  // in the simulation space
        Vec3 velocity;  // in the simulation space
        float age = 0;
        float lifetime = 1;
        float startSize = 1;
        Color startColor;
    };

    float NextFloat();  // uniform in [0, 1)
    // The emitter's pose during the step being simulated.
    struct StepPose {
        Vec3 from;  // position at the start of the step
        Vec3 to;    // position at its end
        Quat rotation;
        float dt;
    };
    // Emits up to n particles born `age` seconds before the end of the step.
    void Emit(int n, float age, const StepPose& pose);
    // Advances emission over [time, time + dt) of the cycle, wrapping at the end of a looping one.
    void RunEmission(const StepPose& pose);
    void UpdateOutputs(Vec3 emitterPosition, Quat emitterRotation);

    ParticleSystemSettings settings;
    std::vector<Particle> particles;
    std::vector<Vec3> worldPositions;
    std::vector<Color> colors;
    std::vector<float> sizes;
    int count = 0;
    bool playing = false;
    float time = 0;
    float rateCarry = 0;  // fraction of a particle owed by the rate emission
    Vec3 lastEmitterPosition;
    bool hasLastEmitterPosition = false;
    std::uint64_t rngState = 0;
};

}  // namespace eng

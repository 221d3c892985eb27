/*
 * Simulates the particles of one emitter and fills the arrays that others read. Simulate drives
 * each step: it ages and moves the live particles, lets RunEmission walk through the emission
 * cycle and call Emit for each birth, then has UpdateOutputs refresh positions, colours and sizes.
 * The first `count` entries of every buffer are the live ones, and the buffers keep the size the
 * constructor gave them. Particles are stored in simulation space, so local ones are placed in the
 * world only on output.
 */
#include "platform/particles/ParticleSystem.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kGravity = 9.81f;

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

ParticleSystem::ParticleSystem(const ParticleSystemSettings& s, std::uint32_t seed) : settings(s) {
    // At least one slot, whatever the settings say. Emit relies on this same number as the bound
    // of every buffer.
    settings.maxParticles = std::max(settings.maxParticles, 1);
    particles.resize(size_t(settings.maxParticles));
    worldPositions.resize(size_t(settings.maxParticles));
    colors.resize(size_t(settings.maxParticles));
    sizes.resize(size_t(settings.maxParticles));
    SetSeed(seed != 0 ? seed : settings.seed);
    if (settings.playOnAwake) Play();
}

void ParticleSystem::SetSeed(std::uint32_t seed) {
    // Widened to 64 bits before adding 1, so the largest seed does not wrap round to 0.
    rngState = 0x9E3779B97F4A7C15ull * (std::uint64_t(seed) + 1);
}

float ParticleSystem::NextFloat() {
    // splitmix64: tiny, fast and good enough for looks.
    std::uint64_t z = (rngState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, and dividing by 2^24 gives at most 16777215/16777216,
    // so rounding never produces 1.
    return float(z >> 40) * (1.0f / 16777216.0f);
}

void ParticleSystem::Play() {
    if (playing) return;
    playing = true;
    time = 0;
    // The fraction of a particle owed from an earlier run is dropped, so each start emits at the
    // same moments.
    rateCarry = 0;
    hasLastEmitterPosition = false;  // a restarted effect has usually been moved (pooled trails)
}

void ParticleSystem::Stop(bool clear) {
    playing = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    // Enough by itself: slots from `count` on are not read, and Emit overwrites them.
    count = 0;
}

// Negative limits become 0. A particle that draws a lifetime of 0 is dropped by Emit, as its age
// has already reached it.
void ParticleSystem::SetStartLifetime(MinMaxFloat lifetime) {
    lifetime.min = std::max(lifetime.min, 0.0f);
    lifetime.max = std::max(lifetime.max, 0.0f);
    settings.startLifetime = lifetime;
}

void ParticleSystem::Simulate(float dt, Vec3 emitterPosition, Quat emitterRotation) {
    // With no time to pass nothing moves or is born, but the outputs are still refreshed, so local
    // particles follow an emitter that moves while the game is paused.
    if (dt > 0) {
        Vec3 gravity = Vec3::Down() * (kGravity * settings.gravityModifier);
        // World down expressed in the emitter's frame; UpdateOutputs rotates it back, so local
        // particles still fall downwards in the world.
        if (settings.simulationSpace == SimulationSpace::Local) gravity = emitterRotation.Inverse() * gravity;

        // Age and move, keeping survivors in birth order.
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            Particle p = particles[size_t(i)];
            p.age += dt;
            if (p.age >= p.lifetime) continue;
            p.velocity += gravity * dt;
            p.position += p.velocity * dt;
            // `kept` never runs ahead of `i`, so no unread particle is overwritten. If the second
            // of three has expired, the third moves into its slot and the count becomes 2.
            particles[size_t(kept++)] = p;
        }
        count = kept;

        // The first step after Play has no earlier position, so its path is a single point.
        Vec3 from = hasLastEmitterPosition ? lastEmitterPosition : emitterPosition;
        if (playing) RunEmission({from, emitterPosition, emitterRotation, dt});
        lastEmitterPosition = emitterPosition;
        hasLastEmitterPosition = true;
    }
    UpdateOutputs(emitterPosition, emitterRotation);
}

// Splits the step where the cycle ends. With duration 1, time 0.9 and a looping step of 0.3, the
// first pass covers 0.1 and the second 0.2 from time 0. The duration of a looping effect must be
// above 0 or `done` would never advance; ReadParticleSystemSettings keeps it at 0.05 or more.
void ParticleSystem::RunEmission(const StepPose& pose) {
    const float dt = pose.dt;
    float done = 0;  // seconds of this step already covered
    while (playing && done < dt) {
        float left = dt - done;
        float t0 = time;
        bool reachesEnd = left >= settings.duration - t0;
        float span = reachesEnd ? settings.duration - t0 : left;
        float t1 = t0 + span;

        // Each particle is born at its own moment inside the step and aged by the rest of the step,
        // so emission looks the same at any frame rate.
        for (const Burst& b : settings.bursts) {
            // The end of a span is excluded, so a burst on the border between two steps fires
            // once, in the later one. A cycle that does not loop has no later step, so there its
            // end is included.
            if (b.time >= t0 && (b.time < t1 || (reachesEnd && b.time <= t1 && !settings.looping)))
                Emit(b.count, dt - done - (b.time - t0), pose);
        }
        float rate = settings.rateOverTime;
        if (rate > 0) {
            float owed = rateCarry + rate * span;
            int n = int(owed);
            // With rate 10, a carry of 0.3 and a whole step of 0.25, 2.8 particles are owed: two
            // are born 0.07 and 0.17 into the step, with ages 0.18 and 0.08, and 0.8 is carried
            // on.
            for (int m = 1; m <= n; ++m) Emit(1, dt - done - (float(m) - rateCarry) / rate, pose);
            rateCarry = owed - float(n);
        }

        done += span;
        if (reachesEnd) {
            if (settings.looping) {
                time = 0;
            } else {
                time = settings.duration;
                playing = false;
            }
        } else {
            time = t1;
        }
    }
}

void ParticleSystem::Emit(int n, float age, const StepPose& pose) {
    age = std::clamp(age, 0.0f, pose.dt);
    const Quat emitterRotation = pose.rotation;
    // Age 0 is the emitter's position at the end of the step and age dt the one at its start.
    // Simulate runs emission only for dt above 0, so the division is sound.
    const Vec3 emitterPosition = Lerp(pose.to, pose.from, age / pose.dt);
    Vec3 gravityWorld = Vec3::Down() * (kGravity * settings.gravityModifier);
    bool world = settings.simulationSpace == SimulationSpace::World;
    Vec3 gravity = world ? gravityWorld : emitterRotation.Inverse() * gravityWorld;
    const EmitterShape& shape = settings.shape;

    // Once the buffer is full the remaining births are dropped, not put off until later.
    for (int k = 0; k < n && count < settings.maxParticles; ++k) {
        Vec3 position;
        Vec3 direction = Vec3::Forward();
        switch (shape.type) {
            case ShapeType::Point:
                break;
            case ShapeType::Sphere: {
                float z = 2 * NextFloat() - 1;
                float phi = 2 * kPi * NextFloat();
                float r = std::sqrt(std::max(0.0f, 1 - z * z));
                direction = {r * std::cos(phi), r * std::sin(phi), z};
                // The cube root spreads particles evenly through the volume: a draw of 0.125 lands
                // at half the radius, which encloses an eighth of the sphere.
                position = direction * (shape.radius * std::cbrt(NextFloat()));
                break;
            }
            case ShapeType::Cone: {
                // The square root spreads them evenly over the disc. The tilt below grows with
                // `u`, so the centre shoots straight ahead and the rim at the full angle: with 30
                // degrees, u = 0.5 gives 15.
                float u = std::sqrt(NextFloat());
                float theta = 2 * kPi * NextFloat();
                float c = std::cos(theta), s = std::sin(theta);
                position = {c * u * shape.radius, s * u * shape.radius, 0};
                float tilt = shape.angle * kDegToRad * u;
                direction = {c * std::sin(tilt), s * std::sin(tilt), std::cos(tilt)};
                break;
            }
            case ShapeType::Box:
                position = {(NextFloat() - 0.5f) * shape.boxSize.x, (NextFloat() - 0.5f) * shape.boxSize.y,
                            (NextFloat() - 0.5f) * shape.boxSize.z};
                break;
        }

        Particle p;
        // All four draws come before the lifetime test, so a particle uses up the same draws
        // whether it is kept or not. Changing their order changes the result of a given seed.
        p.lifetime = settings.startLifetime.At(NextFloat());
        p.velocity = direction * settings.startSpeed.At(NextFloat());
        p.startSize = settings.startSize.At(NextFloat());
        p.startColor = settings.startColor.At(NextFloat());
        if (age >= p.lifetime) continue;  // born and gone within this step
        if (world) {
            position = emitterPosition + emitterRotation * position;
            p.velocity = emitterRotation * p.velocity;
        }
        // Constant acceleration over `age`, starting from the velocity at birth, so this must come
        // before gravity is added to the velocity.
        p.position = position + p.velocity * age + gravity * (0.5f * age * age);
        p.velocity += gravity * age;
        p.age = age;
        particles[size_t(count++)] = p;
    }
}

void ParticleSystem::UpdateOutputs(Vec3 emitterPosition, Quat emitterRotation) {
    bool local = settings.simulationSpace == SimulationSpace::Local;
    for (int i = 0; i < count; ++i) {
        const Particle& p = particles[size_t(i)];
        float t = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
        worldPositions[size_t(i)] = local ? emitterPosition + emitterRotation * p.position : p.position;
        colors[size_t(i)] = Multiply(p.startColor, Evaluate(settings.colorOverLifetime, t));
        sizes[size_t(i)] = p.startSize * Evaluate(settings.sizeOverLifetime, t);
    }
}

}  // namespace eng

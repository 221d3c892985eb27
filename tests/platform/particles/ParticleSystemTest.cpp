/*
 * Drives a ParticleSystem by hand with small time steps and compares particle counts, positions,
 * colours and sizes with values worked out from the settings. Most tests start from Quiet(),
 * change only what they examine, call Play() and then let Advance() turn seconds into repeated
 * Simulate() calls with one fixed emitter pose. Tests about a moving emitter call Simulate()
 * directly, since the pose must differ between frames. The memory test also uses the global
 * counter and its flag, which must be switched on only around the code being measured.
 */
#include "platform/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include "tests/support/AllocationCounter.h"

namespace {

// Counts heap allocations of the whole test binary while armed.
std::atomic<bool> countAllocations{false};
std::atomic<int> allocations{0};

}  // namespace

// The argument is a statement rather than a value: it raises the counter only while the flag is
// set, so allocations outside the measured span are ignored.
TARVO_COUNT_ALLOCATIONS(if (countAllocations)++ allocations)

namespace eng {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A quiet emitter: nothing emitted unless a test asks, long-lived, motionless particles.
ParticleSystemSettings Quiet() {
    ParticleSystemSettings s;
    s.playOnAwake = false;
    s.rateOverTime = 0;
    // Longer than any test simulates, so with this value particles never expire and counts only
    // grow until something clears them.
    s.startLifetime = MinMaxFloat::Constant(100);
    s.startSpeed = MinMaxFloat::Constant(0);
    s.shape.type = ShapeType::Point;
    return s;
}

void Advance(ParticleSystem& ps, float seconds, float dt = kFrame, Vec3 position = {}, Quat rotation = {}) {
    // Rounds instead of truncating, because a quotient such as 0.45 / (1/60) may land just under
    // 27 and would lose a frame. A span that is no multiple of dt is simulated to the nearest
    // whole step.
    int steps = int(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) ps.Simulate(dt, position, rotation);
}

TEST(ParticleEmission, BurstsFireOncePerCycleAtTheirTime) {
    auto s = Quiet();
    s.duration = 1;
    // With a cycle of 1 s the total goes 5 at time 0, 8 at 0.5, 13 when the cycle restarts at 1
    // and 16 at 1.5.
    s.bursts = {{0, 5}, {0.5f, 3}};
    struct Case {
        float until;
        int count;
    };
    ParticleSystem ps(s);
    ps.Play();
    float elapsed = 0;
    // Times sit between bursts so none lands on a frame boundary.
    for (Case c : {Case{0.1f, 5}, Case{0.45f, 5}, Case{0.6f, 8}, Case{1.1f, 13}, Case{1.6f, 16}}) {
        // The same system runs through all the cases, so only the time since the previous case is
        // added.
        Advance(ps, c.until - elapsed);
        elapsed = c.until;
        EXPECT_EQ(ps.ParticleCount(), c.count) << "at " << c.until << " s";
    }
}

TEST(ParticleEmission, RateGivesTheSameCountAtAnyFrameRate) {
    auto s = Quiet();
    s.rateOverTime = 30;
    // A frame is worth 1.5 particles at 20 fps but only about 0.2 at 144 fps, so the system must
    // carry the fraction from frame to frame. The tolerance of 1 covers the part still pending at
    // the end.
    for (float dt : {1 / 20.0f, 1 / 60.0f, 1 / 144.0f}) {
        ParticleSystem ps(s);
        ps.Play();
        Advance(ps, 2.0f, dt);
        EXPECT_NEAR(ps.ParticleCount(), 60, 1) << "dt " << dt;
    }
}

TEST(ParticleEmission, NonLoopingCycleEndsAndLoopingGoesOn) {
    auto s = Quiet();
    s.duration = 1;
    s.rateOverTime = 10;
    s.startLifetime = MinMaxFloat::Constant(0.5f);
    for (bool looping : {false, true}) {
        s.looping = looping;
        ParticleSystem ps(s);
        ps.Play();
        // Just past the 1 s cycle: emission has ended for the non-looping system, yet particles
        // born in the last half second still live. That is why IsPlaying() can be false while
        // particles remain.
        Advance(ps, 1.05f);
        EXPECT_EQ(ps.IsPlaying(), looping);
        EXPECT_GT(ps.ParticleCount(), 0);
        Advance(ps, 1.0f);
        EXPECT_EQ(ps.IsAlive(), looping);
        EXPECT_EQ(ps.ParticleCount() > 0, looping);
    }
}

TEST(ParticleLifetime, ParticlesDieWithinTheirLifetimeRange) {
    auto s = Quiet();
    s.bursts = {{0, 50}};
    s.startLifetime = MinMaxFloat::Range(0.5f, 1.0f);
    ParticleSystem ps(s);
    ps.Play();
    Advance(ps, 0.45f);
    EXPECT_EQ(ps.ParticleCount(), 50);
    // At 0.75 s, midway through the lifetime range, some particles must be gone and some left; all
    // dying together would fail one of the two checks.
    Advance(ps, 0.3f);
    EXPECT_GT(ps.ParticleCount(), 0);
    EXPECT_LT(ps.ParticleCount(), 50);
    int before = ps.ParticleCount();
    Advance(ps, 0.3f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_LT(0, before);
}

TEST(ParticleLifetime, SetStartLifetimeAppliesToNewParticles) {
    auto s = Quiet();
    s.rateOverTime = 10;
    ParticleSystem ps(s);
    // Without this call the 100 s lifetime from Quiet() would leave about 30 particles after 3 s.
    ps.SetStartLifetime(MinMaxFloat::Constant(0.25f));
    EXPECT_EQ(ps.StartLifetime().max, 0.25f);
    ps.Play();
    Advance(ps, 3.0f);
    // Steady state: about 10/s × 0.25 s alive.
    EXPECT_NEAR(ps.ParticleCount(), 2.5, 1);
}

TEST(ParticleLimits, MaxParticlesCapsBurstsAndRateAndRefills) {
    auto s = Quiet();
    s.maxParticles = 20;
    s.bursts = {{0, 50}};
    s.rateOverTime = 100;
    s.startLifetime = MinMaxFloat::Constant(0.5f);
    ParticleSystem ps(s);
    ps.Play();
    Advance(ps, 0.25f);
    EXPECT_EQ(ps.ParticleCount(), 20);
    // The view must span live particles only, not the full reserved capacity or leftovers.
    EXPECT_EQ(ps.Positions().size(), 20u);
    Advance(ps, 0.5f);  // the burst has died; the rate fills the room it left
    // The burst died at 0.5 s; the 0.25 s since then at 100 per second offers about 25 births for
    // 20 places.
    EXPECT_EQ(ps.ParticleCount(), 20);
}

TEST(ParticlePlayback, StopLetsParticlesFinishAndClearRemovesThem) {
    auto s = Quiet();
    s.rateOverTime = 20;
    s.startLifetime = MinMaxFloat::Constant(1);
    for (bool clear : {false, true}) {
        ParticleSystem ps(s);
        ps.Play();
        Advance(ps, 0.5f);
        int live = ps.ParticleCount();
        ASSERT_GT(live, 5);
        ps.Stop(clear);
        EXPECT_FALSE(ps.IsPlaying());
        EXPECT_EQ(ps.ParticleCount(), clear ? 0 : live);
        EXPECT_EQ(ps.IsAlive(), !clear);
        // Particles keep ageing after Stop(), so the system still needs Simulate() calls before
        // IsAlive() turns false.
        Advance(ps, 0.25f);
        EXPECT_LE(ps.ParticleCount(), clear ? 0 : live) << "no emission after Stop";
        Advance(ps, 1.0f);
        EXPECT_FALSE(ps.IsAlive());
    }
}

TEST(ParticlePlayback, StopThenPlayRestartsTheCycleAndPlayWhilePlayingDoesNot) {
    auto s = Quiet();
    s.looping = false;
    s.duration = 1;
    s.bursts = {{0, 4}};
    ParticleSystem ps(s);
    ps.Play();
    Advance(ps, 0.5f);
    ps.Play();  // already playing: no second burst
    Advance(ps, 0.1f);
    EXPECT_EQ(ps.ParticleCount(), 4);
    ps.Stop();
    ps.Play();
    EXPECT_EQ(ps.Time(), 0);
    Advance(ps, 0.1f);
    // Stop() without an argument kept the first 4 particles, and the restarted cycle fired its
    // burst again, giving 8. Stop(true) below removes them, so the next burst leaves just 4.
    EXPECT_EQ(ps.ParticleCount(), 8);
    ps.Stop(true);
    ps.Play();
    Advance(ps, 0.1f);
    EXPECT_EQ(ps.ParticleCount(), 4);
}

TEST(ParticlePlayback, PlayOnAwakeStartsAtConstruction) {
    auto s = Quiet();
    EXPECT_FALSE(ParticleSystem(s).IsPlaying());
    s.playOnAwake = true;
    EXPECT_TRUE(ParticleSystem(s).IsPlaying());
}

TEST(ParticleMotion, GravityPullsDownTheWorldAxisInBothSpaces) {
    for (auto space : {SimulationSpace::Local, SimulationSpace::World}) {
        auto s = Quiet();
        s.simulationSpace = space;
        s.gravityModifier = 1;
        s.bursts = {{0, 1}};
        ParticleSystem ps(s);
        ps.Play();
        // A tipped emitter must not tip gravity.
        Quat tipped = Quat::Euler(0, 0, 90);
        Advance(ps, 1.0f, kFrame, {}, tipped);
        ASSERT_EQ(ps.ParticleCount(), 1);
        Vec3 p = ps.Positions()[0];
        // Free fall for 1 s covers about 4.9 units; the tolerance leaves room for the error of
        // stepping at 1/60 s, roughly 0.08.
        EXPECT_NEAR(p.y, -0.5f * 9.81f, 0.15f);
        // If gravity were applied along the emitter's own axes, the 90 degree tip would turn the
        // fall sideways into x.
        EXPECT_NEAR(p.x, 0, 1e-3f);
        EXPECT_NEAR(p.z, 0, 1e-3f);
    }
}

TEST(ParticleMotion, LocalParticlesFollowTheEmitterAndWorldOnesStay) {
    struct Case {
        SimulationSpace space;
        float expectedX;
    };
    for (Case c : {Case{SimulationSpace::Local, 10}, Case{SimulationSpace::World, 0}}) {
        auto s = Quiet();
        s.simulationSpace = c.space;
        s.bursts = {{0, 1}};
        ParticleSystem ps(s);
        ps.Play();
        ps.Simulate(kFrame, {0, 0, 0}, {});
        ps.Simulate(kFrame, {10, 0, 0}, {});
        ASSERT_EQ(ps.ParticleCount(), 1);
        // Positions() reports world coordinates in both spaces: the local particle is carried to
        // 10, the world one stays at 0 where it was born.
        EXPECT_NEAR(ps.Positions()[0].x, c.expectedX, 1e-4f);
    }
}

TEST(ParticleMotion, AFastWorldEmitterLeavesATrailAndARestartDoesNotStreak) {
    auto s = Quiet();
    s.simulationSpace = SimulationSpace::World;
    s.rateOverTime = 600;  // ten a frame
    ParticleSystem ps(s);
    ps.Play();
    ps.Simulate(kFrame, {0, 0, 0}, {});
    ps.Clear();
    ps.Simulate(kFrame, {0, 0, 0}, {});
    ps.Simulate(kFrame, {10, 0, 0}, {});
    // Starting values lie outside the path, so an empty range fails the checks below instead of
    // passing.
    float minX = 100, maxX = -100;
    // Skips the ten particles of the previous frame, which sit at x 0 and would make minX small
    // whatever the last frame did.
    for (Vec3 p : ps.Positions().subspan(10)) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_LT(minX, 2) << "born along the way from 0 to 10";
    EXPECT_GT(maxX, 8);
    // Stopped, moved far and played again: the new particles start at the new place only.
    ps.Stop(true);
    ps.Play();
    ps.Simulate(kFrame, {50, 0, 0}, {});
    // Without this the loop below would pass on an empty system.
    ASSERT_GT(ps.ParticleCount(), 0);
    for (Vec3 p : ps.Positions()) EXPECT_NEAR(p.x, 50, 1e-4f);
}

TEST(ParticleMotion, EmitterRotationTurnsTheEmissionDirection) {
    auto s = Quiet();
    s.bursts = {{0, 1}};
    s.startSpeed = MinMaxFloat::Constant(2);
    ParticleSystem ps(s);
    ps.Play();
    Advance(ps, 1.0f, kFrame, {0, 1, 0}, Quat::AngleAxis(90, Vec3::Up()));  // forward turned toward right
    Vec3 p = ps.Positions()[0];
    // Speed 2 for 1 s along forward, turned onto +x, ends 2 units to the right; y is just the
    // emitter's height of 1.
    EXPECT_NEAR(p.x, 2, 0.01f);
    EXPECT_NEAR(p.y, 1, 0.01f);
    EXPECT_NEAR(p.z, 0, 0.01f);
}

TEST(ParticleShapes, ParticlesStartInsideTheirShape) {
    struct Case {
        const char* name;
        EmitterShape shape;
        // Zero for sphere and box, so the position after 1 s is still the birth position. Point
        // and cone need speed 1 to make the direction visible as a position.
        float speed;
        // true when the particle at position p (after 1 s) is where the shape allows
        bool (*inside)(Vec3 p);
    };
    const Case cases[] = {
        {"point", {ShapeType::Point}, 1, [](Vec3 p) { return Distance(p, Vec3::Forward()) < 1e-3f; }},
        {"sphere", {ShapeType::Sphere, 0.5f}, 0, [](Vec3 p) { return p.Length() <= 0.5f + 1e-4f; }},
        {"box",
         {ShapeType::Box, 1, 0, {2, 1, 4}},
         0,
         [](Vec3 p) { return std::abs(p.x) <= 1 && std::abs(p.y) <= 0.5f && std::abs(p.z) <= 2; }},
        // A point cone: every direction within 30 degrees of forward.
        {"cone",
         {ShapeType::Cone, 0, 30},
         1,
         [](Vec3 p) { return p.z > 0 && Angle(p, Vec3::Forward()) <= 30.01f; }},
    };
    for (const Case& c : cases) {
        auto s = Quiet();
        s.shape = c.shape;
        s.startSpeed = MinMaxFloat::Constant(c.speed);
        s.bursts = {{0, 200}};
        ParticleSystem ps(s);
        ps.Play();
        Advance(ps, 1.0f);
        ASSERT_EQ(ps.ParticleCount(), 200) << c.name;
        // Largest distance from the first particle. Particles all piled up at the centre would
        // satisfy the sphere and box bounds, so the spread is checked too; a point emitter is
        // exempt because its particles coincide.
        float spread = 0;
        for (Vec3 p : ps.Positions()) {
            EXPECT_TRUE(c.inside(p)) << c.name << " at " << p.x << " " << p.y << " " << p.z;
            spread = std::max(spread, Distance(p, ps.Positions()[0]));
        }
        if (c.shape.type != ShapeType::Point) {
            EXPECT_GT(spread, 0.1f) << c.name << " does not spread";
        }
    }
}

TEST(ParticleLooks, ColourAndSizeFollowTheirKeysOverLife) {
    auto s = Quiet();
    s.bursts = {{0, 1}};
    // A lifetime of 1 s makes elapsed seconds equal to the fraction of life used to look up the
    // keys.
    s.startLifetime = MinMaxFloat::Constant(1);
    s.startSize = MinMaxFloat::Constant(2);
    s.startColor = MinMaxColor::Constant({1, 0.5f, 0, 1});
    s.colorOverLifetime = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
    s.sizeOverLifetime = {{0, 0}, {0.5f, 1}, {1, 1}};
    ParticleSystem ps(s);
    ps.Play();
    Advance(ps, 0.25f);
    EXPECT_NEAR(ps.Colors()[0].a, 0.75f, 0.02f);
    EXPECT_NEAR(ps.Colors()[0].g, 0.5f, 1e-5f);
    // Start size 2 times the key value at 0.25, halfway between 0 and 1, gives 1. At 0.75 the
    // curve is flat at 1, so the later check expects 2 with a much tighter tolerance.
    EXPECT_NEAR(ps.Sizes()[0], 1.0f, 0.05f);
    Advance(ps, 0.5f);
    EXPECT_NEAR(ps.Colors()[0].a, 0.25f, 0.02f);
    EXPECT_NEAR(ps.Sizes()[0], 2.0f, 1e-5f);
}

TEST(ParticleDeterminism, SameSeedSameParticlesOtherSeedOthers) {
    ParticleSystemSettings s;
    s.shape = {ShapeType::Sphere, 1};
    s.startSpeed = MinMaxFloat::Range(1, 3);
    s.gravityModifier = 0.5f;
    auto run = [&](std::uint32_t seed) {
        // No Play() here: the default settings start the system on construction, and the seed is
        // passed separately from them.
        ParticleSystem ps(s, seed);
        Advance(ps, 1.0f);
        // Copied out because the system that owns the positions is destroyed when the lambda
        // returns.
        return std::vector<Vec3>(ps.Positions().begin(), ps.Positions().end());
    };
    auto a = run(7);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a, run(8));
}

TEST(ParticleMemory, SteadySimulationAllocatesNothing) {
    ParticleSystemSettings s;
    s.maxParticles = 64;
    s.rateOverTime = 200;
    s.bursts = {{0, 30}};
    s.startLifetime = MinMaxFloat::Range(0.1f, 0.4f);
    s.duration = 0.5f;
    ParticleSystem ps(s);
    // Reset and armed only after construction, so buffers may be allocated up front but not while
    // simulating.
    allocations = 0;
    countAllocations = true;
    for (int i = 0; i < 300; ++i) {
        ps.Simulate(kFrame, {0, 0, float(i)}, {});
        if (i % 50 == 0) {
            // Alternates between clearing (frames 0, 100, 200) and keeping the particles (50, 150,
            // 250), so both kinds of restart are measured.
            ps.Stop(i % 100 == 0);
            ps.Play();
        }
    }
    // Disarmed before the checks, so allocations made by the test framework are not counted.
    countAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
    // Shows that the loop really had particles to simulate; an idle system would also allocate
    // nothing.
    EXPECT_GT(ps.ParticleCount(), 0);
}

}  // namespace
}  // namespace eng

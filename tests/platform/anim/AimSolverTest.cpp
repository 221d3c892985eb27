#include "platform/anim/AimSolver.h"

#include <gtest/gtest.h>

#include <vector>

namespace eng {
namespace {

// Spine → chest → upper arm → weapon, standing at the origin and aiming forward (+z) from the
// right hand. World transforms, as the engine would read them after animation.
std::vector<AimBone> Chain(float limit = 180) {
    return {
        {{{0, 1.0f, 0}, {}}, 0.3f, limit},
        {{{0, 1.2f, 0}, {}}, 0.5f, limit},
        {{{0.2f, 1.4f, 0}, {}}, 1.0f, limit},
        {{{0.2f, 1.4f, 0.5f}, {}}, 1.0f, limit},
    };
}

// Degrees each bone turned relative to the bone before it, against the unsolved chain.
std::vector<float> LocalTurns(const std::vector<AimBone>& before, const std::vector<AimBone>& after) {
    std::vector<float> out;
    for (std::size_t i = 0; i < before.size(); ++i) {
        Quat b =
            i ? before[i - 1].world.rotation.Inverse() * before[i].world.rotation : before[i].world.rotation;
        Quat a =
            i ? after[i - 1].world.rotation.Inverse() * after[i].world.rotation : after[i].world.rotation;
        out.push_back(Angle(a, b));
    }
    return out;
}

TEST(AimSolver, ReachesTargetsAroundTheCharacter) {
    const Vec3 targets[] = {{3, 1.4f, 5}, {-4, 0, 3}, {0.2f, 4, 2}, {5, 1.4f, 0.5f}};
    for (Vec3 target : targets) {
        AimSolver solver;
        solver.target = target;
        auto chain = Chain();
        ASSERT_GT(solver.AimError(chain), 5);
        solver.Solve(chain);
        SCOPED_TRACE(testing::Message() << target.x << " " << target.y << " " << target.z);
        EXPECT_LT(solver.AimError(chain), 0.5f);
        // The chain stays rigid: segment lengths are kept.
        auto rest = Chain();
        for (std::size_t i = 1; i < chain.size(); ++i) {
            EXPECT_NEAR(Distance(chain[i].world.position, chain[i - 1].world.position),
                        Distance(rest[i].world.position, rest[i - 1].world.position), 1e-4f);
        }
        // The spine shares the turn rather than leaving it all to the arm.
        EXPECT_GT(LocalTurns(rest, chain)[0], 1);
    }
}

TEST(AimSolver, StopsAtTheAngleLimitsWhenTheTargetIsOutOfReach) {
    AimSolver solver;
    solver.target = {0.2f, 1.4f, -5};  // straight behind
    auto chain = Chain(20);
    auto before = chain;
    solver.Solve(chain);
    for (float turn : LocalTurns(before, chain)) {
        EXPECT_LE(turn, 20.01f);
        EXPECT_GT(turn, 19.9f) << "every bone is pressed against its limit";
    }
    // It turned as far as allowed toward the target, and no further.
    EXPECT_GT(solver.AimError(chain), 90);
    EXPECT_LT(solver.AimError(chain), solver.AimError(before) - 40);
}

TEST(AimSolver, WeightBlendsWithTheUnsolvedPose) {
    AimSolver solver;
    solver.target = {4, 1.4f, 0.5f};  // 90 degrees to the right of the weapon's aim
    auto none = Chain(), half = Chain(), full = Chain();
    solver.Solve(none, 0);
    solver.Solve(half, 0.5f);
    solver.Solve(full, 1);
    auto rest = Chain();
    EXPECT_EQ(LocalTurns(rest, none), (std::vector<float>{0, 0, 0, 0}));
    auto h = LocalTurns(rest, half), f = LocalTurns(rest, full);
    for (std::size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i], f[i] * 0.5f, 0.5f);
}

TEST(AimController, DisabledLeavesThePoseAndEnablingBlendsIn) {
    AimController aim;
    aim.solver.target = {4, 1.4f, 0.5f};
    aim.blendInTime = 0.2f;
    auto chain = Chain();
    aim.Update(0.1f, chain);
    EXPECT_EQ(LocalTurns(Chain(), chain), (std::vector<float>{0, 0, 0, 0}));

    aim.SetEnabled(true);
    aim.Update(0.1f, chain);
    EXPECT_FLOAT_EQ(aim.CurrentWeight(), 0.5f);
    float halfway = aim.solver.AimError(chain);
    EXPECT_GT(halfway, 20);

    chain = Chain();
    aim.Update(0.1f, chain);
    EXPECT_FLOAT_EQ(aim.CurrentWeight(), 1);
    EXPECT_LT(aim.solver.AimError(chain), 0.5f);

    aim.SetEnabled(false);
    chain = Chain();
    aim.Update(0.1f, chain);
    EXPECT_EQ(aim.CurrentWeight(), 0);
    EXPECT_EQ(LocalTurns(Chain(), chain), (std::vector<float>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace eng

/*
 * Checks the random generator and the pointer and key input, both used through static functions
 * while a World exists. The random tests replay sequences from a seed or a saved state and hold
 * ranges to their bounds. The input tests play frames by hand: BeginFrame opens a frame, Feed
 * calls report events, and the queries then read that frame's state, so the order of the calls is
 * part of what is tested.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace {

using eng::Input;
using eng::Random;

std::vector<std::uint32_t> Draw(int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
    return out;
}

TEST(Random, SeedsAndStatesReplaySequences) {
    eng::World world;
    Random::Seed(42);
    auto first = Draw(16);
    Random::Seed(43);
    EXPECT_NE(Draw(16), first);
    Random::Seed(42);
    EXPECT_EQ(Draw(16), first);

    // Generators of the xorshift kind return zero for ever once their state is zero, so a seed of
    // 0 must not lead there.
    Random::Seed(0);
    EXPECT_NE(Draw(4), (std::vector<std::uint32_t>(4, 0u)));

    // The state is taken in mid-sequence, and the 100 draws after it must leave no trace once it
    // is restored.
    auto state = Random::GetState();
    auto next = Draw(8);
    Draw(100);
    Random::SetState(state);
    EXPECT_EQ(Draw(8), next);
}

TEST(Random, RangesKeepTheirBounds) {
    eng::World world;
    Random::Seed(7);
    // The integer range excludes max, so {10, 11} can give nothing but 10. The last three rows are
    // 2^31 wide or more, which does not fit in an int.
    struct Case {
        int min, max;
    } cases[] = {{0, 3}, {-5, 5}, {10, 11}, {INT_MIN, INT_MAX}, {INT_MIN, 0}, {-1, INT_MAX}};
    for (const Case& c : cases) {
        bool sawMin = false;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            sawMin |= v == c.min;
        }
        // Just the narrow ranges can be expected to hit min in 2000 draws; the widening keeps this
        // subtraction from overflowing.
        if (static_cast<long long>(c.max) - c.min <= 10) {
            EXPECT_TRUE(sawMin);
        }
    }
    // An empty or reversed range returns min.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);

    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = Random::Range(2.0f, 3.0f);
        ASSERT_GE(v, 2.0f);
        // Unlike the integer range, the float one may return its upper bound.
        ASSERT_LE(v, 3.0f);
        lo = std::min(lo, Random::Value());
        hi = std::max(hi, Random::Value());
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_NEAR(Random::OnUnitSphere().Length(), 1.0f, 1e-5f);
        EXPECT_LE(Random::InsideUnitSphere().Length(), 1.0f + 1e-5f);
    }
}

class InputTest : public ::testing::Test {
protected:
    // Its own world: the input starts released and goes with the world.
    eng::World world;
    struct Seen {
        bool down, held, up;
        bool operator==(const Seen&) const = default;
    };
    static Seen Read() { return {Input::PointerDown(), Input::PointerHeld(), Input::PointerUp()}; }
};

TEST_F(InputTest, APressIsDownOnceHeldUntilTheLift) {
    Input::BeginFrame();
    Input::FeedPointerDown(10, 20);
    EXPECT_EQ(Read(), (Seen{true, true, false}));
    EXPECT_EQ(Input::PointerPosition(), (eng::Vec3{10, 20, 0}));
    // A new frame clears the down flag but keeps the press held.
    Input::BeginFrame();
    Input::FeedPointerMove(30, 40);
    EXPECT_EQ(Read(), (Seen{false, true, false}));
    EXPECT_EQ(Input::PointerPosition(), (eng::Vec3{30, 40, 0}));
    Input::BeginFrame();
    Input::FeedPointerUp();
    EXPECT_EQ(Read(), (Seen{false, false, true}));
    Input::BeginFrame();
    EXPECT_EQ(Read(), (Seen{false, false, false}));
    Input::FeedPointerUp();  // a lift with nothing held is nothing
    EXPECT_EQ(Read(), (Seen{false, false, false}));
}

TEST_F(InputTest, ATapWithinOneFrameShowsTheDownThenTheUp) {
    Input::BeginFrame();
    Input::FeedPointerDown(5, 5);
    Input::FeedPointerUp();
    EXPECT_EQ(Read(), (Seen{true, true, false}));
    // The lift came in the same frame as the press, so it is held back one frame; otherwise code
    // polling the held state could miss the tap.
    Input::BeginFrame();
    EXPECT_EQ(Read(), (Seen{false, false, true}));
    Input::BeginFrame();
    EXPECT_EQ(Read(), (Seen{false, false, false}));
}

TEST_F(InputTest, KeysLastOneFrame) {
    Input::BeginFrame();
    Input::FeedKey(eng::Key::R);
    EXPECT_TRUE(Input::KeyDown(eng::Key::R));
    EXPECT_FALSE(Input::KeyDown(eng::Key::E));
    // No key release is fed: the new frame alone clears the key.
    Input::BeginFrame();
    EXPECT_FALSE(Input::KeyDown(eng::Key::R));
}

}  // namespace

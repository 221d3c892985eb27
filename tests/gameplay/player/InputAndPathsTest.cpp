// The drag readers, the followers and the paths.

#include <gtest/gtest.h>

#include <vector>

#include "gameplay/player/Followers.h"
#include "gameplay/player/InputReaders.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

namespace Brantik {
namespace {

// Checks the pointer readers, the target follower and the node paths in small worlds built in
// code, with no content loaded. Both readers sit in one world and see the same pointer, which
// Frame and Lift feed just before the world steps. Their expected readings rest on the 400 dpi
// fixed in SetUp. Walk builds its own path and turns the nodes it visits into numbers that can be
// compared with a list.
class ReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Input::SetDpi(400);
        swipe = world.CreateObject("swipe").AddComponent<Input_DeltaSwipeX>();
        stick = world.CreateObject("stick").AddComponent<Input_HorizontalStick>();
    }
    void TearDown() override { eng::Input::Reset(); }
    // One frame with the pointer at x (down on the first call of a touch), or lifted.
    void Frame(float x, bool touchDown = false) {
        // The event is fed after BeginFrame and before the world's frame, so the readers see it in
        // that same frame.
        eng::Input::BeginFrame();
        if (touchDown)
            eng::Input::FeedPointerDown(x, 500);
        else
            eng::Input::FeedPointerMove(x, 500);
        world.Frame(1 / 60.0f);
    }
    void Lift() {
        eng::Input::BeginFrame();
        eng::Input::FeedPointerUp();
        world.Frame(1 / 60.0f);
    }

    eng::World world;
    Input_DeltaSwipeX* swipe = nullptr;
    Input_HorizontalStick* stick = nullptr;
};

TEST_F(ReadersTest, AStillFingerReadsZeroAndATwoPixelDragReadsItsSensitivity) {
    Frame(100, true);
    EXPECT_EQ(swipe->Value(), 0.0f) << "the touch-down frame";
    Frame(100);
    EXPECT_EQ(swipe->Value(), 0.0f);
    Frame(102);
    EXPECT_FLOAT_EQ(swipe->Value(), 0.4f) << "2 px x 400 dpi x 0.05 / 100";
}

TEST_F(ReadersTest, TheStickSaturatesAtItsSizeAndResetsOnLift) {
    Frame(100, true);
    // Full deflection takes 3000 / 400 = 7.5 px here, so the 15 px below would read 2 without the
    // clamp.
    Frame(100 + 3000.0f / 400.0f);
    EXPECT_FLOAT_EQ(stick->Value(), 1.0f);
    Frame(100 + 6000.0f / 400.0f);
    EXPECT_FLOAT_EQ(stick->Value(), 1.0f);
    // Measured from the touch-down at 100, not from the last position: 3.75 px to the left is half
    // of 7.5.
    Frame(100 - 1500.0f / 400.0f);
    EXPECT_FLOAT_EQ(stick->Value(), -0.5f);
    Lift();
    EXPECT_EQ(stick->Value(), 0.0f);
}

TEST(FollowTargetTest, OnlyTheChosenAxesFollow) {
    eng::World world;
    eng::Object& target = world.CreateObject("target");
    eng::Object& follower = world.CreateObject("follower");
    follower.SetPosition({1, 2, 3});
    auto* f = follower.AddComponent<FollowTarget>();
    f->target = &target;
    f->xAxis = false;
    f->yAxis = false;
    world.Frame(1 / 60.0f);  // the offset is measured on the first frame
    // Moved only after the offset is taken. Had it moved earlier, the z offset would be 3 - 30 =
    // -27 and the follower would stay at 3.
    target.SetPosition({10, 20, 30});
    world.Frame(1 / 60.0f);
    EXPECT_EQ(follower.Position(), (eng::Vec3{1, 2, 33}));
}

// Walks a three-node path from its first node: the node numbers (1 to 3) it yields.
std::vector<int> Walk(EndOfPathInstruction end, int steps) {
    eng::World world;
    eng::Object& pathObject = world.CreateObject("path");
    std::vector<PathNode*> created;
    for (int i = 0; i < 3; ++i)
        created.push_back(world.CreateObject("node", &pathObject).AddComponent<PathNode>());
    auto* path = pathObject.AddComponent<Path>();
    path->endOfPathInstruction = end;
    std::vector<int> out;
    PathNode* node = path->GetFirstPathNode();
    for (int i = 0; i < steps; ++i) {
        node = path->NextPathNode(node);
        // A node that was not created here would come out as 4, since find then returns the end.
        out.push_back(static_cast<int>(std::find(created.begin(), created.end(), node) - created.begin()) +
                      1);
    }
    return out;
}

TEST(PathTest, ReversingAndLoopingPathsYieldTheirNodesInTurn) {
    // Six steps take in both turns, and neither end node is yielded twice in a row.
    EXPECT_EQ(Walk(EndOfPathInstruction::Reverse, 6), (std::vector<int>{2, 3, 2, 1, 2, 3}));
    EXPECT_EQ(Walk(EndOfPathInstruction::Loop, 5), (std::vector<int>{2, 3, 1, 2, 3}));

    eng::World world;
    eng::Object& pathObject = world.CreateObject("path");
    auto* only = world.CreateObject("node", &pathObject).AddComponent<PathNode>();
    eng::Object& stranger = world.CreateObject("stranger");
    auto* outside = stranger.AddComponent<PathNode>();
    auto* path = pathObject.AddComponent<Path>();
    EXPECT_EQ(path->NextPathNode(outside), only) << "a node not on the path gives the first";
    EXPECT_EQ(path->NextPathNode(only), only) << "a one-node reversing path stays on its node";
}

}  // namespace
}  // namespace Brantik

// The small motion components and utilities of level content.

#include <gtest/gtest.h>

#include "framework/MotionHelpers.h"
#include "platform/core/Object.h"

namespace Brantik {
namespace {

TEST(MotionHelpersTest, AConveyorPastItsEndJumpsBackInTheSameFrame) {
    eng::World world;
    eng::Object& box = world.CreateObject("box");
    box.SetPosition({9.9f, 1, 2});
    auto* conveyor = world.CreateObject("conveyor").AddComponent<TweenAxisMoveLimit>();
    conveyor->_object = &box;
    conveyor->_type = TweenAxisMoveLimit::ObjectType::Right;
    conveyor->_speed = 2;
    conveyor->_axisStart = 0;
    conveyor->_axisEnd = 10;
    world.Frame(0.01f);  // first frames
    // Puts the box back, so that whatever the first frame moved does not count in the sum below.
    box.SetPosition({9.9f, 1, 2});
    world.Frame(0.1f);  // 9.9 + 0.2 = 10.1 > 10
    // The box lands exactly on _axisStart: the 0.1 by which it overshot is not carried over, and y
    // and z keep their values. The next frame then adds 2 * 0.1 = 0.2.
    EXPECT_EQ(box.Position(), (eng::Vec3{0, 1, 2}));
    world.Frame(0.1f);
    EXPECT_NEAR(box.Position().x, 0.2f, 1e-5f);
}

TEST(MotionHelpersTest, RandomChildWithOneChildAlwaysShowsIt) {
    // The choice is random, so it is repeated in fresh worlds to give a wrong index range several
    // chances to show. No frame is run: adding the component must be enough to show the child.
    for (int i = 0; i < 5; ++i) {
        eng::World world;
        eng::Object& parent = world.CreateObject("variants");
        eng::Object& only = world.CreateObject("only", &parent);
        only.SetActive(false);
        parent.AddComponent<EnableRandomChild>();
        EXPECT_TRUE(only.ActiveSelf());
    }
}

TEST(MotionHelpersTest, DictionaryListsWrapTheirIndicesAndDropEmptyKeys) {
    DictionaryList<int*> lists;
    int a = 1, b = 2, c = 3;
    // The list stores the addresses of local variables, so it must not delete what it removes.
    lists.AddToList(7, &a);
    lists.AddToList(7, &b);
    lists.AddToList(7, &c);
    EXPECT_EQ(lists.GetNextListIndex(7, 2), 0);
    EXPECT_EQ(lists.GetNextListIndex(7, 0), 1);
    EXPECT_EQ(lists.GetPreviousListIndex(7, 0), 2);
    lists.RemoveFromList(7, nullptr);
    EXPECT_EQ(lists.List(7)->size(), 3u) << "nothing to remove";
    lists.RemoveFromList(7, &a);
    lists.RemoveFromList(7, &b);
    lists.RemoveFromList(7, &c);
    EXPECT_FALSE(lists.Contains(7)) << "the last element's removal drops the key";
}

TEST(MotionHelpersTest, UtilitiesProjectAndTestLayersModulo32) {
    eng::LayerMask mask{1u << 5};
    // 37 modulo 32 is 5, the one bit set in the mask.
    EXPECT_TRUE(LayerMaskUtils::Contains(mask, 37));
    EXPECT_TRUE(LayerMaskUtils::Contains(mask, 5));
    EXPECT_FALSE(LayerMaskUtils::Contains(mask, 6));
    // The point is projected on the line: (3,4,5) . (0,0,10) = 50, divided by the squared length
    // 100, gives 0.5, and the sideways 3 and 4 do not count. The next check gives -50 / 100 =
    // -0.5, so the result is not clamped to 0..1.
    EXPECT_FLOAT_EQ(VectorUtils::InverseLerp({0, 0, 0}, {0, 0, 10}, {3, 4, 5}), 0.5f);
    EXPECT_FLOAT_EQ(VectorUtils::InverseLerp({0, 0, 0}, {0, 0, 10}, {0, 0, -5}), -0.5f);
    EXPECT_EQ(VectorUtils::InverseLerp({1, 1, 1}, {1, 1, 1}, {2, 2, 2}), 0.0f)
        << "no line: 0, not a division by zero";
    // The direction is random, so only its limits are checked: the length stays 2 and the turn is
    // at most 30 degrees, with a little room for rounding.
    eng::Vec3 turned = VectorUtils::RandomRotateVector({0, 0, 2}, 30);
    EXPECT_NEAR(turned.Length(), 2.0f, 1e-4f);
    EXPECT_LE(eng::Angle({0, 0, 1}, turned), 30.01f);
}

}  // namespace
}  // namespace Brantik

// The small motion components and utilities of level content.

#include <gtest/gtest.h>

#include <functional>

#include "kit/MotionHelpers.h"
#include "platform/core/Object.h"
#include "platform/tween/Tweens.h"

namespace Brantik {
namespace {

// Runs the motion components in a real world, frame by frame, and checks where the objects they
// move end up. The looping tweens share one parameterized body: each table entry adds a component
// to a holder and points it at a separate target, and the body then removes the component in two
// ways. The remaining tests call the child picker, the keyed lists and the vector and layer
// helpers without advancing any frame.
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
    // The first frame may already have moved the box, so it is put back to give the next step a
    // known start.
    box.SetPosition({9.9f, 1, 2});
    world.Frame(0.1f);  // 9.9 + 0.2 = 10.1 > 10
    // The box lands exactly on _axisStart: the 0.1 by which it overshot is dropped, not carried
    // over. Y and Z keep their values.
    EXPECT_EQ(box.Position(), (eng::Vec3{0, 1, 2}));
    world.Frame(0.1f);
    // The conveyor simply goes on from the start: 0 + 2 * 0.1 = 0.2.
    EXPECT_NEAR(box.Position().x, 0.2f, 1e-5f);
}

// The looping tween components restart their tween from its completion. When the component goes
// while the object it moves stays, the loop must go with it: its callback would run on a freed
// component.
struct LoopCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Must add its component last and aim it at the target, not the holder. The test destroys the
    // holder's last component and expects the target to live on.
    std::function<void(eng::Object& holder, eng::Object& target)> add;
};

class LoopingTweenTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopingTweenTest, EndsWhenTheComponentGoesWhileItsTargetStays) {
    for (bool componentAlone : {false, true}) {
        SCOPED_TRACE(componentAlone ? "the component alone" : "the component's object");
        eng::World world;
        eng::Object& target = world.CreateObject("target");
        eng::Object& holder = world.CreateObject("holder");
        // The holder stays inactive until the fields are set, so the component becomes active with
        // its target and duration in place.
        holder.SetActive(false);
        GetParam().add(holder, target);
        holder.SetActive(true);
        // Ten frames make 0.5 s, longer than the longest duration in the table, 0.2 s. A tween
        // still counted after that shows the loop restarting.
        for (int i = 0; i < 10; ++i) world.Frame(0.05f);
        ASSERT_GT(eng::tweens::Of(target).Count(), 0) << "the loop runs";
        // The component added by the case is the last one on the holder. Removing it alone leaves
        // its object alive, which is a different path from destroying the whole object.
        if (componentAlone)
            world.Destroy(*holder.Components().back());
        else
            world.Destroy(holder);
        // Two seconds are ten times the longest duration, so a tween left running would have
        // finished and tried to restart several times.
        for (int i = 0; i < 40; ++i) world.Frame(0.05f);
        EXPECT_EQ(eng::tweens::Of(target).Count(), 0);
        // The position check only says something about the components that move the target. For
        // the rotation and scale cases it is the tween count above that shows the loop has ended.
        eng::Vec3 resting = target.LocalPosition();
        world.Frame(0.05f);
        EXPECT_EQ(target.LocalPosition(), resting);
    }
}

INSTANTIATE_TEST_SUITE_P(Components, LoopingTweenTest,
                         ::testing::Values(LoopCase{"TweenAxisMove",
                                                    [](eng::Object& holder, eng::Object& target) {
                                                        // The longest duration in the table; the frame
                                                        // counts in the test body must stay well above it.
                                                        auto* c = holder.AddComponent<TweenAxisMove>();
                                                        c->_object = &target;
                                                        c->_type = TweenAxisMove::ObjectType::Y;
                                                        c->_addToAxis = 1;
                                                        c->_duration = 0.2f;
                                                    }},
                                           LoopCase{"TweenPosition",
                                                    [](eng::Object& holder, eng::Object& target) {
                                                        auto* c = holder.AddComponent<TweenPosition>();
                                                        c->rt = &target;
                                                        c->duration = 0.1f;
                                                        c->position1 = {1, 0, 0};
                                                    }},
                                           LoopCase{"TweenPositionPulse",
                                                    [](eng::Object& holder, eng::Object& target) {
                                                        auto* c = holder.AddComponent<TweenPositionPulse>();
                                                        c->rt = &target;
                                                        c->position = 1;
                                                        c->position2 = -1;
                                                        c->duration = 0.1f;
                                                    }},
                                           LoopCase{"TweenRotation",
                                                    [](eng::Object& holder, eng::Object& target) {
                                                        auto* c = holder.AddComponent<TweenRotation>();
                                                        c->rt = &target;
                                                        c->rotation = {0, 0, 45};
                                                        c->duration = 0.1f;
                                                    }},
                                           LoopCase{"TweenPulse",
                                                    [](eng::Object& holder, eng::Object& target) {
                                                        auto* c = holder.AddComponent<TweenPulse>();
                                                        c->_rt = &target;
                                                        c->_duration = 0.1f;
                                                        c->_scale = {2, 2, 2};
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MotionHelpersTest, RandomChildWithOneChildAlwaysShowsIt) {
    // The pick is random, so it is repeated in fresh worlds. With one child, index 0 is the only
    // valid result.
    for (int i = 0; i < 5; ++i) {
        eng::World world;
        eng::Object& parent = world.CreateObject("variants");
        eng::Object& only = world.CreateObject("only", &parent);
        // Hidden beforehand, so only the component can have shown it. No frame runs before the
        // check: the choice is made while the component is being added.
        only.SetActive(false);
        parent.AddComponent<EnableRandomChild>();
        EXPECT_TRUE(only.ActiveSelf());
    }
}

TEST(MotionHelpersTest, DictionaryListsWrapTheirIndicesAndDropEmptyKeys) {
    DictionaryList<int*> lists;
    int a = 1, b = 2, c = 3;
    lists.AddToList(7, &a);
    lists.AddToList(7, &b);
    lists.AddToList(7, &c);
    // The list holds three elements, so the index after 2 wraps to 0, and below the one before 0
    // wraps to 2.
    EXPECT_EQ(lists.GetNextListIndex(7, 2), 0);
    EXPECT_EQ(lists.GetNextListIndex(7, 0), 1);
    EXPECT_EQ(lists.GetPreviousListIndex(7, 0), 2);
    // A null pointer is a value like any other here. It is not in the list, so the three elements
    // must remain.
    lists.RemoveFromList(7, nullptr);
    EXPECT_EQ(lists.List(7)->size(), 3u) << "nothing to remove";
    lists.RemoveFromList(7, &a);
    lists.RemoveFromList(7, &b);
    lists.RemoveFromList(7, &c);
    EXPECT_FALSE(lists.Contains(7)) << "the last element's removal drops the key";
}

TEST(MotionHelpersTest, UtilitiesProjectAndTestLayersModulo32) {
    eng::World world;  // the random turn draws from its generator
    eng::LayerMask mask{1u << 5};
    // 37 modulo 32 is 5, the bit that is set. Shifting a 32-bit value by 37 directly would be
    // undefined in C++.
    EXPECT_TRUE(LayerMaskUtils::Contains(mask, 37));
    EXPECT_TRUE(LayerMaskUtils::Contains(mask, 5));
    EXPECT_FALSE(LayerMaskUtils::Contains(mask, 6));
    // Only the part along the line counts: (3, 4, 5) dot (0, 0, 10) is 50, divided by the squared
    // length 100 gives 0.5. The next case gives -50 / 100, so the result is not clamped to 0..1.
    EXPECT_FLOAT_EQ(VectorUtils::InverseLerp({0, 0, 0}, {0, 0, 10}, {3, 4, 5}), 0.5f);
    EXPECT_FLOAT_EQ(VectorUtils::InverseLerp({0, 0, 0}, {0, 0, 10}, {0, 0, -5}), -0.5f);
    EXPECT_EQ(VectorUtils::InverseLerp({1, 1, 1}, {1, 1, 1}, {2, 2, 2}), 0.0f)
        << "no line: 0, not a division by zero";
    eng::Vec3 turned = VectorUtils::RandomRotateVector({0, 0, 2}, 30);
    EXPECT_NEAR(turned.Length(), 2.0f, 1e-4f);
    // 30 degrees is the most the vector may turn, not the exact turn; the extra 0.01 allows for
    // float rounding.
    EXPECT_LE(eng::Angle({0, 0, 1}, turned), 30.01f);
}

}  // namespace
}  // namespace Brantik

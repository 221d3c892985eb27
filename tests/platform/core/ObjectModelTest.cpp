#include <gtest/gtest.h>

#include <array>
#include <span>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace {

using eng::Object;
using eng::Quat;
using eng::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectSameRotation(Quat a, Quat b) {
    EXPECT_LT(eng::Angle(a, b), 0.05f);
}

// root (at 10,0,0, turned 90 about up, scale 2) > arm (1 forward) > hand (1 forward, scale 0.5)
class TransformTest : public ::testing::Test {
protected:
    TransformTest() {
        root.SetLocalPosition({10, 0, 0});
        root.SetLocalRotation(Quat::AngleAxis(90, Vec3::Up()));
        root.SetLocalScale({2, 2, 2});
        arm.SetLocalPosition({0, 0, 1});
        hand.SetLocalPosition({0, 0, 1});
        hand.SetLocalScale({0.5f, 0.5f, 0.5f});
    }
    eng::World world;
    Object& root = world.CreateObject("root");
    Object& arm = world.CreateObject("arm", &root);
    Object& hand = world.CreateObject("hand", &arm);
};

TEST_F(TransformTest, WorldValuesComposeThroughParents) {
    // Forward of a root turned right is world right; each unit is doubled.
    ExpectNear(arm.Position(), {12, 0, 0});
    ExpectNear(hand.Position(), {14, 0, 0});
    ExpectNear(hand.Forward(), Vec3::Right());
    ExpectNear(hand.LossyScale(), {1, 1, 1});
    ExpectNear(hand.TransformPoint({0, 0, 1}), {15, 0, 0});
    ExpectNear(hand.InverseTransformPoint({15, 0, 0}), {0, 0, 1});
    ExpectNear(hand.TransformDirection(Vec3::Forward()), Vec3::Right());
    ExpectNear(hand.InverseTransformDirection(Vec3::Right()), Vec3::Forward());

    // A cached world value follows a later change of an ancestor.
    root.SetLocalRotation(Quat::Identity());
    ExpectNear(hand.Position(), {10, 0, 4});
    ExpectNear(hand.Forward(), Vec3::Forward());
}

TEST_F(TransformTest, WorldSettersLandInTheLocalFrame) {
    hand.SetPosition({10, 5, 0});
    ExpectNear(hand.Position(), {10, 5, 0});
    ExpectNear(hand.LocalPosition(), {0, 2.5f, -1});
    hand.SetRotation(Quat::Identity());
    ExpectSameRotation(hand.Rotation(), Quat::Identity());
    ExpectSameRotation(hand.LocalRotation(), Quat::AngleAxis(-90, Vec3::Up()));
    hand.SetPositionAndRotation({0, 0, 0}, Quat::AngleAxis(45, Vec3::Right()));
    ExpectNear(hand.Position(), {0, 0, 0});
    ExpectSameRotation(hand.Rotation(), Quat::AngleAxis(45, Vec3::Right()));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    // A parent under its own child would make a loop: refused.
    root.SetParent(&hand);
    root.SetParent(&arm);
    EXPECT_EQ(root.Parent(), nullptr);

    Object& other = world.CreateObject("other");
    other.SetLocalPosition({0, 3, 0});
    other.SetLocalRotation(Quat::AngleAxis(-90, Vec3::Up()));

    Vec3 position = hand.Position();
    Quat rotation = hand.Rotation();
    hand.SetParent(&other);
    EXPECT_EQ(hand.Parent(), &other);
    EXPECT_TRUE(arm.Children().empty());
    ExpectNear(hand.Position(), position);
    ExpectSameRotation(hand.Rotation(), rotation);
    ExpectNear(hand.LossyScale(), {1, 1, 1});

    hand.SetParent(nullptr);
    ExpectNear(hand.Position(), position);
    EXPECT_EQ(hand.Parent(), nullptr);
    EXPECT_EQ(world.Scenes().front()->Roots().back(), &hand);

    hand.SetParent(&other, false);
    ExpectNear(hand.LocalPosition(), position);
    ExpectNear(hand.Position(), other.TransformPoint(position));
}

TEST_F(TransformTest, TransformVersionGrowsBelowWhateverMoved) {
    auto versions = [&] {
        return std::array{root.TransformVersion(), arm.TransformVersion(), hand.TransformVersion()};
    };
    auto before = versions();
    arm.SetLocalPosition({0, 0, 2});
    auto after = versions();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_GT(after[1], before[1]);
    EXPECT_GT(after[2], before[2]);

    before = after;
    root.SetLocalScale({1, 1, 1});
    after = versions();
    for (int i = 0; i < 3; ++i) EXPECT_GT(after[i], before[i]);

    // Reading world values is not a change.
    before = after;
    (void)hand.Position();
    (void)hand.Rotation();
    EXPECT_EQ(versions(), before);
}

// An animator's write: parents first, each moved subtree marked once, unmoved objects left alone.
TEST_F(TransformTest, SetLocalPosesMovesWhatChangedAndKeepsCachesTrue) {
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    Object& mesh = world.CreateObject("mesh", &hand);  // not posed itself, moved by its parents
    const std::array<Object*, 4> objects{&root, &arm, nullptr, &hand};
    auto versions = [&] {
        return std::array{root.TransformVersion(), arm.TransformVersion(), hand.TransformVersion(),
                          mesh.TransformVersion()};
    };
    // The world caches are fresh before the write, so a stale one would show.
    ExpectNear(mesh.Position(), {14, 0, 0});

    const Quat turn = Quat::AngleAxis(90, Vec3::Up());
    std::array<Pose, 4> poses{Pose{{10, 0, 0}, root.LocalRotation()}, Pose{{0, 0, 2}, turn}, Pose{},
                              Pose{{0, 0, 1}, turn}};
    auto before = versions();
    Object::SetLocalPoses(std::span<Object* const>(objects), std::span<const Pose>(poses));
    auto after = versions();
    EXPECT_EQ(after[0], before[0]) << "the root's pose did not change";
    for (int i = 1; i < 4; ++i) EXPECT_GT(after[i], before[i]) << "object " << i;
    // The arm is 2 forward of the turned, doubled root; turned once more, its forward points back.
    ExpectNear(arm.Position(), {14, 0, 0});
    ExpectNear(hand.Position(), {14, 0, -2});
    ExpectNear(mesh.Position(), {14, 0, -2});
    ExpectSameRotation(hand.Rotation(), Quat::AngleAxis(270, Vec3::Up()));

    // The same poses again change nothing.
    before = versions();
    Object::SetLocalPoses(std::span<Object* const>(objects), std::span<const Pose>(poses));
    EXPECT_EQ(versions(), before);

    // Only the hand moves: above it nothing is marked.
    poses[3].position = {0, 1, 0};
    before = versions();
    Object::SetLocalPoses(std::span<Object* const>(objects), std::span<const Pose>(poses));
    after = versions();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_GT(after[2], before[2]);
    EXPECT_GT(after[3], before[3]);
    ExpectNear(mesh.Position(), {14, 2, 0});
}

TEST_F(TransformTest, FindWalksAPathOfNames) {
    EXPECT_EQ(root.Find("arm"), &arm);
    EXPECT_EQ(root.Find("arm/hand"), &hand);
    EXPECT_EQ(root.Find(""), &root);
    EXPECT_EQ(root.Find("hand"), nullptr);
    EXPECT_EQ(root.Find("arm/finger"), nullptr);
    EXPECT_EQ(world.Scenes().front()->FindRoot("root"), &root);
    EXPECT_TRUE(hand.IsDescendantOf(&root));
    EXPECT_FALSE(root.IsDescendantOf(&hand));
    // An object marked for destruction is no longer found, though it lives to the frame's end.
    world.Destroy(hand);
    EXPECT_EQ(root.Find("arm/hand"), nullptr);
    EXPECT_EQ(hand.Name(), "hand");
}

TEST_F(TransformTest, ActivityFollowsTheParent) {
    root.SetActive(false);
    EXPECT_TRUE(hand.ActiveSelf());
    EXPECT_FALSE(hand.ActiveInHierarchy());
    hand.SetParent(nullptr);
    EXPECT_TRUE(hand.ActiveInHierarchy());
    hand.SetParent(&arm);
    EXPECT_FALSE(hand.ActiveInHierarchy());
    Object& late = world.CreateObject("late", &arm);
    EXPECT_FALSE(late.ActiveInHierarchy());
    root.SetActive(true);
    EXPECT_TRUE(late.ActiveInHierarchy());
}

}  // namespace

namespace lookup {
struct Part : eng::Component {};
struct Wheel : Part {};
struct Light : eng::Component {};
}  // namespace lookup

// Lookups remember which classes are not what they look for: each class must still be found as
// itself and as each of its bases, whatever was asked for before.
TEST(ComponentLookup, AClassThatIsNotOneTypeIsStillFoundAsAnother) {
    eng::World world;
    Object& car = world.CreateObject("car");
    lookup::Light* light = car.AddComponent<lookup::Light>();
    lookup::Part* part = car.AddComponent<lookup::Part>();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(car.GetComponent<lookup::Wheel>(), nullptr);
        EXPECT_EQ(car.GetComponent<lookup::Part>(), part);
        EXPECT_EQ(car.GetComponent<lookup::Light>(), light);
    }
    lookup::Wheel* wheel = car.AddComponent<lookup::Wheel>();
    EXPECT_EQ(car.GetComponent<lookup::Wheel>(), wheel);
    std::vector<lookup::Part*> parts;
    car.GetComponents(parts);
    EXPECT_EQ(parts, (std::vector<lookup::Part*>{part, wheel}));
}

/*
 * Runs AimIK inside whole World frames and measures how far the last bone's axis still points away
 * from the target. One test writes skeleton, clip, controller and template files to a temporary
 * folder and instantiates them, so the Animator poses the chain before AimIK solves it and a
 * controller supplies the weight. The others build the same chain in code, with no Animator or
 * controller. The fixture's world and log capture are shared by the helpers, and a change to a
 * component shows only after the next frame has run.
 */
#include "platform/anim/AimIK.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/AimControllerComponent.h"
#include "platform/anim/Animator.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace eng {
namespace {

// A chain spine → arm → gun standing at the origin and facing +z, with a target off to its right
// (about 90 degrees of turn). The animation holds the spine turned 20 degrees, so the animated pose
// is not the rest pose.
constexpr const char* kSkeleton = R"({"name": "Chain", "bones": [
  {"name": "Spine", "position": [0, 1, 0]},
  {"name": "Arm", "parent": "Spine", "position": [0.2, 0.4, 0]},
  {"name": "Gun", "parent": "Arm", "position": [0, 0, 0.5]}]})";
// The one key at t 0 holds the same turn for the whole loop. Only the spine has a track, so the
// arm's animated rotation stays at identity.
constexpr const char* kClip = R"({"name": "Hold", "length": 1, "loop": true, "tracks": {
  "Spine": {"rotation": [{"t": 0, "euler": [0, 20, 0]}]}}})";
constexpr const char* kController = R"({"name": "Chain", "states": [{"name": "Hold", "clip": "Hold"}]})";
// The "#" references name ids of children that appear further down in the same template. The aim
// controller starts disabled, and its blend of 0.5 s gains 0.2 of weight per 0.1 s frame.
constexpr const char* kTemplate = R"({"root": {"name": "Aimer",
  "components": [
    {"type": "Animator", "controller": "Chain", "skeleton": "Chain"},
    {"type": "AimIK", "id": "ik", "axis": [0, 0, 1], "target": "#target", "iterations": 6,
     "bones": [{"bone": "#spine", "weight": 0.5}, {"bone": "#arm", "maxAngle": 60}, {"bone": "#gun"}]},
    {"type": "AimController", "enabled": false, "ik": "#ik", "blendInTime": 0.5}
  ],
  "children": [
    {"name": "Spine", "id": "spine", "position": [0, 1, 0], "children": [
      {"name": "Arm", "id": "arm", "position": [0.2, 0.4, 0], "children": [
        {"name": "Gun", "id": "gun", "position": [0, 0, 0.5]}]}]},
    {"name": "Target", "id": "target", "position": [5, 1.4, 0]}
  ]}})";

class ContentFolder {
public:
    ContentFolder() {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, and the counter
        // separates folders made within one process.
        root = std::filesystem::temp_directory_path() /
               ("tarvo_aim_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    }
    ~ContentFolder() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::path file = root / relative;
        // An ofstream does not create directories. The temporary stream closes at the end of its
        // statement, so the text is on disk before a library reads it.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::filesystem::path root;
};

// Degrees between the last bone's aim axis, turned into world space, and the line from that bone
// to the target; 0 is a perfect aim. The last entry must still have its bone, since it is
// dereferenced.
float AimError(const AimIK& ik) {
    const Object& last = *ik.bones.back().bone;
    return Angle(last.Rotation() * ik.axis, ik.TargetPoint() - last.Position());
}

class AimIKTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void TearDown() override { Log::SetEchoToStderr(true); }

    void Frames(int count, float dt = 0.1f) {
        for (int i = 0; i < count; ++i) world.Frame(dt);
    }
    // The chain alone, posed at rest, solved by an AimIK without a controller.
    AimIK& CodeChain(float maxAngle) {
        Object& body = world.CreateObject("Body");
        Object& spine = world.CreateObject("Spine", &body);
        spine.SetLocalPosition({0, 1, 0});
        Object& arm = world.CreateObject("Arm", &spine);
        arm.SetLocalPosition({0.2f, 0.4f, 0});
        Object& gun = world.CreateObject("Gun", &arm);
        gun.SetLocalPosition({0, 0, 0.5f});
        auto* ik = body.AddComponent<AimIK>();
        ik->bones = {{&spine, 1, maxAngle}, {&arm, 1, maxAngle}, {&gun, 1, maxAngle}};
        ik->targetPosition = {5, 1.4f, 0};
        return *ik;
    }

    // Declared before the world, so it is destroyed after it and still catches what the world logs
    // while being torn down.
    LogCapture log;
    World world;
};

TEST_F(AimIKTest, ControllerLeavesTheAnimatedPoseUntilEnabledThenBlendsIn) {
    ContentFolder folder;
    folder.Write("animation/skeletons/Chain.json", kSkeleton);
    folder.Write("animation/clips/Hold.json", kClip);
    folder.Write("animation/controllers/Chain.json", kController);
    folder.Write("templates/Aimer.json", kTemplate);
    ContentLibrary library(folder.root);
    world.SetContent(&library);
    Object* aimer = library.Instantiate(world, "Aimer", nullptr);
    ASSERT_NE(aimer, nullptr);
    auto* ik = aimer->GetComponent<AimIK>();
    auto* control = aimer->GetComponent<AimControllerComponent>();
    ASSERT_NE(ik, nullptr);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(ik->bones.size(), 3u);
    EXPECT_EQ(ik->bones[1].bone, aimer->Find("Spine/Arm"));
    EXPECT_FLOAT_EQ(ik->bones[1].maxAngle, 60);
    EXPECT_EQ(ik->target, aimer->Find("Target"));
    EXPECT_EQ(ik->Controller(), control);
    Object& spine = *ik->bones[0].bone;
    Object& arm = *ik->bones[1].bone;
    const Quat animated = Quat::Euler(0, 20, 0);

    Frames(3);  // disabled: the animated pose, untouched
    EXPECT_LT(Angle(spine.LocalRotation(), animated), 0.01f);
    EXPECT_LT(Angle(arm.LocalRotation(), Quat::Identity()), 0.01f);
    EXPECT_EQ(ik->LastWeight(), 0.0f);
    // With the spine at 20 degrees the gun sits near (0.36, 1.4, 0.40). The target then lies about
    // 95 degrees from +z, which leaves an error of about 75.
    const float unsolved = AimError(*ik);
    EXPECT_GT(unsolved, 60);

    control->SetEnabled(true);
    Frames(1);  // a fifth of the blend-in
    EXPECT_NEAR(control->CurrentWeight(), 0.2f, 1e-4);
    const float partial = AimError(*ik);
    EXPECT_LT(partial, unsolved - 5);
    EXPECT_GT(partial, 5);

    // Six enabled frames make 0.6 s against a blend of 0.5 s, so the weight must stop at 1 and not
    // run on to 1.2.
    Frames(5);
    EXPECT_FLOAT_EQ(control->CurrentWeight(), 1);
    EXPECT_LT(AimError(*ik), 1);  // solved after the Animator posed the chain, so it shows
    EXPECT_LE(Angle(arm.LocalRotation(), Quat::Identity()), 60.01f);

    control->SetEnabled(false);
    // There is no blend-out: a single frame after disabling, the weight is gone and the animated
    // pose is back.
    Frames(1);
    EXPECT_LT(Angle(spine.LocalRotation(), animated), 0.01f);
    EXPECT_NEAR(AimError(*ik), unsolved, 0.01f);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(AimIKTest, LimitsHoldWhenTheTargetIsOutOfReach) {
    AimIK& ik = CodeChain(10);
    Frames(1);
    for (const AimIKBone& b : ik.bones) {
        SCOPED_TRACE(b.bone->Name());
        EXPECT_LE(Angle(b.bone->LocalRotation(), Quat::Identity()), 10.01f);
    }
    // The error starts near 96 degrees and the limits allow 30 in all, so about 66 remain. The
    // bound of 50 leaves room for the gun moving as the chain turns.
    EXPECT_GT(AimError(ik), 50);  // three bones of 10 degrees cannot make 90
    EXPECT_FLOAT_EQ(ik.LastWeight(), 1);
}

TEST_F(AimIKTest, DisabledAimIKLeavesThePose) {
    AimIK& ik = CodeChain(180);
    ik.SetEnabled(false);
    Frames(2);
    // Compared exactly, without a tolerance: a disabled AimIK must not write even a tiny turn.
    for (const AimIKBone& b : ik.bones) EXPECT_EQ(b.bone->LocalRotation(), Quat::Identity());
    ik.SetEnabled(true);
    Frames(1);
    EXPECT_LT(AimError(ik), 1);
}

TEST_F(AimIKTest, ChainOutOfOrderWarnsOnceAndIsNotSolved) {
    AimIK& ik = CodeChain(180);
    std::swap(ik.bones[0], ik.bones[1]);
    Frames(3);
    for (const AimIKBone& b : ik.bones) EXPECT_EQ(b.bone->LocalRotation(), Quat::Identity());
    // Three frames ran with the bad order, yet the warning must not repeat.
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_NE(log.Warnings()[0].find("'Spine' is not below 'Arm'"), std::string::npos);
}

TEST_F(AimIKTest, TornDownTargetAndBoneAreForgotten) {
    AimIK& ik = CodeChain(180);
    Object& target = world.CreateObject("Target");
    target.SetPosition({5, 1.4f, 0});
    ik.target = &target;
    Frames(1);
    world.Destroy(target);
    Frames(1);
    EXPECT_EQ(ik.target, nullptr);
    EXPECT_EQ(ik.TargetPoint(), (Vec3{5, 1.4f, 0}));  // keeps aiming where the target was

    // Copied first because the entry in the chain becomes null once the gun is destroyed.
    Object* gun = ik.bones[2].bone;
    world.Destroy(*gun);  // a weapon swapped out
    Frames(3);
    EXPECT_EQ(ik.bones[2].bone, nullptr);
    EXPECT_EQ(ik.LastWeight(), 0.0f);
    // One warning in the whole test means that losing the target is silent, while losing a bone is
    // reported once, by its index from zero.
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_NE(log.Warnings()[0].find("bone 2"), std::string::npos);
}

}  // namespace
}  // namespace eng

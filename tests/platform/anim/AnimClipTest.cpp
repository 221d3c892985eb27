#include "platform/anim/AnimClip.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

Skeleton TwoBones() {
    Skeleton s;
    s.AddBone("Root", Skeleton::kNoParent, {{0, 1, 0}, {}});
    s.AddBone("Arm", 0, {{0.5f, 0, 0}, {}});
    return s;
}

// Arm turns 0 → 90 degrees about x over 1 s and slides 0 → 2 along z.
AnimClip Swing(bool loop) {
    AnimClip c;
    c.name = "Swing";
    c.length = 1;
    c.loop = loop;
    c.tracks.push_back(
        {"Arm", {{0, Quat::Euler(0, 0, 0)}, {1, Quat::Euler(90, 0, 0)}}, {{0, {0, 0, 0}}, {1, {0, 0, 2}}}});
    c.tracks.push_back({"Tail", {{0, Quat::Euler(0, 45, 0)}}, {}});  // not in the skeleton
    return c;
}

TEST(AnimClip, SamplesInterpolateWrapAndClamp) {
    struct Case {
        bool loop;
        float time;
        float degrees;  // expected arm angle about x
        float z;
    };
    const Case cases[] = {
        {false, 0.0f, 0, 0},        {false, 0.5f, 45, 1},        {false, 0.25f, 22.5f, 0.5f},
        {false, 1.7f, 90, 2},       {false, -1.0f, 0, 0},         // once: clamped at both ends
        {true, 1.25f, 22.5f, 0.5f}, {true, -0.25f, 67.5f, 1.5f},  // loop: wrapped
        {true, 3.0f, 0, 0},
    };
    Skeleton skeleton = TwoBones();
    for (const Case& c : cases) {
        AnimClip clip = Swing(c.loop);
        ClipBinding binding(clip, skeleton);
        Pose pose = skeleton.RestPose();
        binding.Sample(c.time, pose);
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " t " << c.time);
        EXPECT_NEAR(Angle(pose[1].rotation, Quat::Euler(c.degrees, 0, 0)), 0, 0.05f);
        EXPECT_NEAR(pose[1].position.z, c.z, 1e-4f);
        // The root has no track and keeps its rest transform.
        EXPECT_EQ(pose[0].position, (Vec3{0, 1, 0}));
    }
}

TEST(AnimClip, BindingReportsBonesTheSkeletonLacks) {
    Skeleton skeleton = TwoBones();
    AnimClip clip = Swing(false);
    ClipBinding binding(clip, skeleton);
    ASSERT_EQ(binding.MissingBones().size(), 1u);
    EXPECT_EQ(binding.MissingBones()[0], "Tail");
}

TEST(AnimClip, SingleKeyHoldsAndEmptyPartsAreLeftAlone) {
    Skeleton skeleton = TwoBones();
    AnimClip clip;
    clip.length = 2;
    clip.tracks.push_back({"Arm", {{0.5f, Quat::Euler(0, 30, 0)}}, {}});
    ClipBinding binding(clip, skeleton);
    for (float t : {0.0f, 0.5f, 1.9f}) {
        Pose pose = skeleton.RestPose();
        binding.Sample(t, pose);
        EXPECT_NEAR(Angle(pose[1].rotation, Quat::Euler(0, 30, 0)), 0, 0.05f);
        EXPECT_EQ(pose[1].position, (Vec3{0.5f, 0, 0}));  // no position keys: rest position kept
    }
}

TEST(Skeleton, WorldPoseChainsParentTransforms) {
    Skeleton skeleton = TwoBones();
    Pose local = skeleton.RestPose();
    local[0].rotation = Quat::Euler(0, 90, 0);  // turn right: the arm's +x offset goes to -z
    Pose world(2);
    ComputeWorldPose(skeleton, local, {{10, 0, 0}, {}}, world);
    EXPECT_NEAR(world[0].position.x, 10, 1e-5f);
    EXPECT_NEAR(world[1].position.x, 10, 1e-5f);
    EXPECT_NEAR(world[1].position.y, 1, 1e-5f);
    EXPECT_NEAR(world[1].position.z, -0.5f, 1e-5f);
}

}  // namespace
}  // namespace eng

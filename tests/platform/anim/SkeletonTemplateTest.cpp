// The character skeleton template against the real content: every bone of the humanoid has its
// object, at its rest position, and the template's state hook rolls the dance variant.

#include <gtest/gtest.h>

#include <string>

#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace eng {
namespace {

TEST(SkeletonTemplate, LoadsAndBindsEveryHumanoidBoneWithoutWarnings) {
    Log::SetEchoToStderr(false);
    ContentLibrary library(std::string(TARVO_SOURCE_DIR) + "/content");
    World world;
    world.SetContent(&library);
    LogCapture log;

    Object* skeleton = library.Instantiate(world, "Characters/Skeleton", nullptr);
    ASSERT_NE(skeleton, nullptr);
    auto* animator = skeleton->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    AnimController* controller = animator->Controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Definition().name, "Humanoid");

    const Skeleton& bones = controller->GetSkeleton();
    ASSERT_EQ(animator->Bones().size(), static_cast<std::size_t>(bones.BoneCount()));
    for (int i = 0; i < bones.BoneCount(); ++i) {
        SCOPED_TRACE(bones.BoneName(i));
        const Object* bone = animator->Bones()[i];
        ASSERT_NE(bone, nullptr);
        EXPECT_EQ(bone->Name(), bones.BoneName(i));
        const Object* parent = bones.Parent(i) >= 0 ? animator->Bones()[bones.Parent(i)] : skeleton;
        EXPECT_EQ(bone->Parent(), parent);
        Vec3 rest = bones.RestPose()[i].position;
        EXPECT_NEAR(bone->LocalPosition().x, rest.x, 1e-5);
        EXPECT_NEAR(bone->LocalPosition().y, rest.y, 1e-5);
        EXPECT_NEAR(bone->LocalPosition().z, rest.z, 1e-5);
    }

    // Dance leads to Celebrate, whose hook rolls CustomIdleType in 0..5.
    animator->SetInteger("CustomIdleType", 99);
    animator->SetTrigger("Dance");
    for (int i = 0; i < 8; ++i) world.Frame(0.05f);
    EXPECT_EQ(animator->CurrentStateName(), "Celebrate");
    EXPECT_GE(animator->GetInteger("CustomIdleType"), 0);
    EXPECT_LT(animator->GetInteger("CustomIdleType"), 6);

    EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
    Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace eng

// The finish camera of the shipped floors: the level rig's camera manager
// points the end-of-level camera at the floor's secretary, so the finish is
// filmed from beyond her, looking back at the boss pose.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "gameplay/level/LevelLayout.h"
#include "gameplay/player/Followers.h"
#include "kit/SaveFormat.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Object.h"
#include "tests/support/E2eRunFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

class FinishCameraTest : public ::testing::Test {
protected:
    test_support::E2eRunFolder scratch{"tarvo-finish-camera"};
    fs::path folder = scratch.path;
    std::unique_ptr<GameApp> app;

    // Starts the shipped game on `floor` with the built-in player and runs its
    // first frames.
    void Start(int floor) {
        Brantik::GameData save;
        save.level = floor;
        scratch.WriteSave(save);
        CommandLine options;
        options.headless = true;
        options.dataDir = (folder / "data").string();
        options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
        options.autoplay = true;
        app = std::make_unique<GameApp>();
        std::string error;
        ASSERT_TRUE(app->Start(options, error)) << error;
        for (int i = 0; i < 3; ++i) app->Frame(1.0f / 60.0f);
    }
};

// Placed by the shipped level rig, it has done its work by the level's first
// frames, wherever the floor's end line stands (floor 1 keeps the template's,
// floor 12 moves it 50 m further on).
TEST_F(FinishCameraTest, TheEndCameraFollowsAndLooksAtTheSecretaryOfEveryLengthOfFloor) {
    for (int floor : {1, 12}) {
        SCOPED_TRACE("floor " + std::to_string(floor));
        Start(floor);
        CameraManager* manager = CameraManager::Instance();
        ASSERT_NE(manager, nullptr) << "no camera manager in the shipped floor";
        ASSERT_NE(manager->vCamEnd, nullptr);
        LevelEnd* end = LevelEnd::Instance();
        ASSERT_NE(end, nullptr);
        ASSERT_NE(end->EndSecretary(), nullptr);
        eng::Object& secretary = end->EndSecretary()->GetObject();
        EXPECT_EQ(manager->vCamEnd->Follow(), &secretary);
        EXPECT_EQ(manager->vCamEnd->LookAt(), &secretary);
        EXPECT_NEAR(secretary.Position().z, floor == 1 ? 118 : 168, 0.01f);
        app->Quit();
        app.reset();
    }
}

// The finish makes that camera live; once its blend and damping settle, the
// drawn camera stands where the end camera puts it beside the secretary, beyond
// her, looking back down the floor at the pose.
TEST_F(FinishCameraTest, TheFinishIsFilmedFromBeyondTheSecretary) {
    Start(1);  // the built-in player wins the first floor, if not always at the
               // first try
    eng::CameraBrain& brain = eng::CameraBrain::Of(app->World());
    CameraManager* manager = nullptr;
    bool live = false;
    // A lost attempt reloads the floor, and with it the manager and the
    // secretary: look them up anew.
    for (int i = 0; i < 60 * 240 && !live; ++i) {
        app->Frame(1.0f / 60.0f);
        manager = CameraManager::Instance();
        live = manager && manager->vCamEnd && brain.LiveCamera() == manager->vCamEnd;
    }
    ASSERT_TRUE(live) << "the end camera never went live";
    for (int i = 0; i < 60 * 3; ++i) app->Frame(1.0f / 60.0f);
    manager = CameraManager::Instance();
    LevelEnd* end = LevelEnd::Instance();
    ASSERT_TRUE(manager && end && end->EndSecretary());
    eng::Object& secretary = end->EndSecretary()->GetObject();
    const eng::Vec3 at = brain.Position();
    const eng::Vec3 expected = secretary.Position() + manager->vCamEnd->followOffset;
    EXPECT_NEAR(at.x, expected.x, 0.5f);
    EXPECT_NEAR(at.y, expected.y, 0.5f);
    EXPECT_NEAR(at.z, expected.z, 0.5f);
    EXPECT_GT(at.z, secretary.Position().z);
    EXPECT_LT((brain.Rotation() * eng::Vec3{0, 0, 1}).z, -0.5f);
    app->Quit();
}

}  // namespace
}  // namespace Tarvo

// The finish camera of the shipped floors: the level rig's camera manager points the end-of-level
// camera at the floor's secretary, so the finish is filmed from beyond her, looking back at the boss
// pose, wherever the floor's end line stands.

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

class FinishCameraTest : public ::testing::TestWithParam<int> {
protected:
    test_support::E2eRunFolder scratch{"tarvo-finish-camera"};
    fs::path folder = scratch.path;
};

TEST_P(FinishCameraTest, TheEndCameraFollowsTheSecretaryAndFilmsTheFinishFromBeyondHer) {
    Brantik::GameData save;
    save.level = GetParam();
    auto bytes = Brantik::EncodeGameData(save);
    std::ofstream(folder / "data" / "GameSave.s", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CommandLine options;
    options.headless = true;
    options.dataDir = (folder / "data").string();
    options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
    options.autoplay = true;
    auto app = std::make_unique<GameApp>();
    std::string error;
    ASSERT_TRUE(app->Start(options, error)) << error;
    for (int i = 0; i < 3; ++i) app->Frame(1.0f / 60.0f);

    // Placed by the shipped level rig, and it has done its work by the level's first frames.
    CameraManager* manager = CameraManager::Instance();
    ASSERT_NE(manager, nullptr) << "no camera manager in the shipped floor";
    ASSERT_NE(manager->vCamEnd, nullptr);
    LevelEnd* end = LevelEnd::Instance();
    ASSERT_NE(end, nullptr);
    ASSERT_NE(end->EndSecretary(), nullptr);
    eng::Object& secretary = end->EndSecretary()->GetObject();
    EXPECT_EQ(manager->vCamEnd->Follow(), &secretary);
    EXPECT_EQ(manager->vCamEnd->LookAt(), &secretary);

    // The finish makes that camera live; once its blend and damping settle, the drawn camera stands
    // where the end camera puts it beside the secretary, beyond her, looking back down the floor.
    eng::CameraBrain& brain = eng::CameraBrain::Of(app->World());
    bool live = false;
    // A lost attempt reloads the floor, and with it the manager and the secretary: look them up anew.
    for (int i = 0; i < 60 * 240 && !live; ++i) {
        app->Frame(1.0f / 60.0f);
        manager = CameraManager::Instance();
        live = manager && manager->vCamEnd && brain.LiveCamera() == manager->vCamEnd;
    }
    ASSERT_TRUE(live) << "the end camera never went live";
    for (int i = 0; i < 60 * 3; ++i) app->Frame(1.0f / 60.0f);
    manager = CameraManager::Instance();
    end = LevelEnd::Instance();
    ASSERT_TRUE(manager && end && end->EndSecretary());
    eng::Object& finishSecretary = end->EndSecretary()->GetObject();
    const eng::Vec3 at = brain.Position();
    const eng::Vec3 expected = finishSecretary.Position() + manager->vCamEnd->followOffset;
    EXPECT_NEAR(at.x, expected.x, 0.5f);
    EXPECT_NEAR(at.y, expected.y, 0.5f);
    EXPECT_NEAR(at.z, expected.z, 0.5f);
    EXPECT_GT(at.z, finishSecretary.Position().z);
    EXPECT_LT((brain.Rotation() * eng::Vec3{0, 0, 1}).z, -0.5f);
    app->Quit();
}

// Floor 1 keeps the template's end line; floor 10 moves it 25 m further on. The built-in player wins
// both, floor 10 not always at the first try.
INSTANTIATE_TEST_SUITE_P(ShortAndLongFloor, FinishCameraTest, ::testing::Values(1, 10));

}  // namespace
}  // namespace Tarvo

// Keys through the shipped flow: a won floor earns a key (one a floor as shipped), the key-progress
// screen shows it, the key that fills the row leads on to the chest room, and its chests pay coins.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "flow/screens/EndScoreCoinCloudSequence.h"
#include "flow/screens/Screen_ChestRoom.h"
#include "flow/screens/Screen_LevelCompleted.h"
#include "flow/screens/Screen_LevelCompleted_ChestRoom.h"
#include "flow/screens/Screen_RewardLoading.h"
#include "flow/screens/UIChestRoomCell.h"
#include "kit/SaveFormat.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Log.h"
#include "tests/support/E2eRunFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

class KeysTest : public ::testing::Test {
protected:
    test_support::E2eRunFolder scratch{"tarvo-keys"};
    fs::path folder = scratch.path;

    // Starts on floor 1 with `keys` saved, taps the start screen and wins at once (key E).
    void StartAndWin(int keys) {
        Brantik::GameData save;
        save.keyCount = keys;
        scratch.WriteSave(save);
        std::ofstream(folder / "input.txt") << "0.2 tap 540 960\n0.5 key E\n";
        CommandLine options;
        options.headless = true;
        options.dataDir = (folder / "data").string();
        options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
        options.inputFile = (folder / "input.txt").string();
        app = std::make_unique<GameApp>();
        std::string error;
        ASSERT_TRUE(app->Start(options, error)) << error;
    }
    // Runs frames until `shown` holds or `seconds` pass; true when it held.
    template <typename Fn>
    bool RunUntil(Fn shown, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            app->Frame(1.0f / 60.0f);
            if (shown()) return true;
        }
        return false;
    }
    template <typename T>
    bool Shown() {
        T* screen = app->World().FindObjectOfType<T>(true);
        return screen && screen->IsShown();
    }

    std::unique_ptr<GameApp> app;
};

TEST_F(KeysTest, AWonFloorEarnsAKeyShownOnTheKeyProgressScreenBeforeTheRewards) {
    StartAndWin(0);
    ASSERT_TRUE(RunUntil([&] { return Shown<Brantik::Screen_LevelCompleted>(); }, 6.0f));
    EXPECT_EQ(Brantik::SaveManager::currentSave().keyCount, 1);
    EXPECT_EQ(Brantik::SaveManager::currentSave().level, 2);
    // Its Outro hands over to the rewards while the row is not full.
    EXPECT_TRUE(RunUntil([&] { return Shown<Brantik::Screen_RewardLoading>(); }, 6.0f));
    EXPECT_FALSE(Shown<Brantik::Screen_ChestRoom>());
    app->Quit();
}

TEST_F(KeysTest, TheKeyThatFillsTheRowOpensTheChestRoom) {
    StartAndWin(3);
    ASSERT_TRUE(RunUntil([&] { return Shown<Brantik::Screen_LevelCompleted>(); }, 6.0f));
    EXPECT_EQ(Brantik::SaveManager::currentSave().keyCount, 4);
    // The full row leads to the chest-room completion screen, whose button opens the room.
    ASSERT_TRUE(RunUntil([&] { return Shown<Brantik::Screen_LevelCompleted_ChestRoom>(); }, 6.0f));
    EXPECT_FALSE(Shown<Brantik::Screen_RewardLoading>());
    auto* toRoom = app->World().FindObjectOfType<Brantik::Screen_LevelCompleted_ChestRoom>(true);
    ASSERT_NE(toRoom->BTN_chestRoom, nullptr);
    toRoom->BTN_chestRoom->OnClick.Invoke();
    ASSERT_TRUE(RunUntil([&] { return Shown<Brantik::Screen_ChestRoom>(); }, 2.0f));

    // A chest pays the coins its picture shows, counted in by the coin cloud.
    auto* room = app->World().FindObjectOfType<Brantik::Screen_ChestRoom>();
    ASSERT_FALSE(room->Cells().empty());
    Brantik::UIChestRoomCell* chest = room->Cells().back();
    ASSERT_GT(chest->coins, 0);
    const int before = Brantik::SaveManager::currentSave().currencyCount;
    chest->BTN_cell->OnClick.Invoke();
    EXPECT_TRUE(chest->IsRevealed());
    EXPECT_EQ(Brantik::SaveManager::currentSave().currencyCount, before + chest->coins);
    ASSERT_NE(room->coinCloud, nullptr);
    EXPECT_TRUE(RunUntil([&] { return room->coinCloud->CoinsInFlight() > 0; }, 1.0f)) << "coins fly";
    EXPECT_TRUE(RunUntil([&] { return room->coinCloud->CoinsInFlight() == 0; }, 2.0f));
    RunUntil([] { return false; }, 1.0f);
    EXPECT_EQ(room->TXT_currency->GetText(), std::to_string(before + chest->coins));
    app->Quit();
}

}  // namespace
}  // namespace Tarvo

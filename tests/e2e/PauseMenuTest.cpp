// The pause menu and the player's settings in a headless run of the shipped game: the pause button
// freezes the game under the menu, the menu's switches and the M key write settings.json, and the
// floor progress bar holds the score's place through the run-up.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "flow/UIManager_Tarvo.h"
#include "flow/screens/Screen_HUD.h"
#include "flow/screens/Screen_PauseMenu.h"
#include "flow/screens/UIFloorProgress.h"
#include "gameplay/characters/MainCharacter.h"
#include "kit/PlayerSettings.h"
#include "kit/SaveFormat.h"
#include "kit/SaveManager.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

class PauseMenuTest : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("tarvo-pause-" + std::to_string(::getpid()));
    CommandLine options;

    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        options.headless = true;
        options.dataDir = (folder / "data").string();
        options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
        options.eventsFile = (folder / "events.jsonl").string();
    }
    void TearDown() override {
        fs::remove_all(folder);
        eng::Log::SetEchoToStderr(true);
    }
    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(folder / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

// Pixels of the headless 1080 x 1920 screen, from the bottom left.
constexpr const char* kScript =
    "0.2 tap 540 960\n"    // start
    "0.6 tap 540 960\n"    // one run-up tap
    "1.0 tap 105 1810\n"   // the pause button, top left
    "2.0 tap 540 830\n"    // SOUND: off
    "2.5 key M\n"          // and on again
    "3.0 tap 540 630\n"    // MUSIC: off
    "3.5 tap 540 1290\n";  // RESUME

TEST_F(PauseMenuTest, ThePauseButtonFreezesTheGameAndTheMenuWritesTheSettings) {
    std::ofstream(folder / "input.txt") << kScript;
    options.inputFile = (folder / "input.txt").string();
    options.seconds = 4.5;
    {
        GameApp app;
        std::string error;
        ASSERT_TRUE(app.Start(options, error)) << error;
        app.RunHeadless();
    }
    std::vector<nlohmann::json> pauses, taps;
    for (const auto& e : Events()) {
        if (e["event"] == "pause") pauses.push_back(e);
        if (e["event"] == "sound" && e["name"] == "tap") taps.push_back(e);
    }
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0]["paused"], true);
    EXPECT_NEAR(pauses[0]["real_time"].get<double>(), 1.0, 0.1);
    EXPECT_EQ(pauses[1]["paused"], false);
    EXPECT_NEAR(pauses[1]["real_time"].get<double>(), 3.5, 0.1);
    EXPECT_EQ(pauses[0]["game_time"], pauses[1]["game_time"]) << "no game time passes under the menu";
    EXPECT_EQ(taps.size(), 1u) << "the taps on the pause button and the menu are not run-up taps";

    std::ifstream in(folder / "data" / "settings.json");
    nlohmann::json settings = nlohmann::json::parse(in);
    EXPECT_EQ(settings["sound"], true);
    EXPECT_EQ(settings["music"], false);
    EXPECT_EQ(settings["vibration"], true);
    // The save keeps its own record, and the next start reads the settings back.
    std::ifstream save(folder / "data" / "GameSave.s", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(save)), {});
    EXPECT_TRUE(Brantik::DecodeGameData(bytes).data);
    GameApp again;
    std::string error;
    options.inputFile.clear();
    ASSERT_TRUE(again.Start(options, error)) << error;
    EXPECT_FALSE(Brantik::PlayerSettings::Current().music);
}

TEST_F(PauseMenuTest, TheFloorBarHoldsTheScorePlaceThroughTheRunUp) {
    std::string taps;
    for (int i = 0; i < 40; ++i) taps += std::to_string(0.2 + 0.1 * i) + " tap 540 960\n";
    std::ofstream(folder / "input.txt") << taps;
    options.inputFile = (folder / "input.txt").string();
    GameApp app;
    std::string error;
    ASSERT_TRUE(app.Start(options, error)) << error;
    for (int i = 0; i < 60; ++i) app.Frame(1.0f / 60.0f);

    UIFloorProgress* bar = app.World().FindObjectOfType<UIFloorProgress>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->Laid());
    ASSERT_EQ(bar->GroupProgress().size(), 3u) << "the first floor's three groups";
    float last = 0;
    for (float p : bar->GroupProgress()) {
        EXPECT_GT(p, last);
        EXPECT_LT(p, 1.0f);
        last = p;
    }
    Brantik::Screen_HUD* hud = UIManager_Tarvo::Instance()->Screens().screen_hud;
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->TXT_score->Alpha(), 0.0f) << "the score waits during the run-up";
    EXPECT_GT(bar->fill->FillAmount(), 0.0f);

    for (int i = 0; i < 300 && hud->TXT_score->Alpha() < 1.0f; ++i) app.Frame(1.0f / 60.0f);
    EXPECT_EQ(hud->TXT_score->Alpha(), 1.0f) << "past the start line the score is back";
    EXPECT_LT(bar->group->Alpha(), 0.05f);

    // Losing focus in the middle of the level opens the menu over the frozen game.
    app.Pause(true);
    ASSERT_NE(UIManager_Tarvo::Instance()->pauseMenu, nullptr);
    EXPECT_TRUE(UIManager_Tarvo::Instance()->pauseMenu->IsOpen());
    double frozenAt = app.World().TimeData().gameTime;
    for (int i = 0; i < 30; ++i) app.Frame(1.0f / 60.0f);
    EXPECT_EQ(app.World().TimeData().gameTime, frozenAt);
}

}  // namespace
}  // namespace Tarvo

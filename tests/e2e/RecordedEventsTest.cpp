// The whole event stream of the first floor, played by the built-in player, against a recording. A
// change to the code's structure must leave what the game does untouched; a change meant to alter the
// game re-records with TARVO_UPDATE_RECORDED_EVENTS=1 and says why in its commit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "gameplay/characters/MainCharacter.h"
#include "kit/SaveManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/EventStream.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "tests/support/E2eRunFolder.h"
#include "tests/support/TempDataFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

// The first floor, its reward screen and the reload into the second floor.
constexpr int kFrames = 2200;
const fs::path kRecording = fs::path(TARVO_SOURCE_DIR) / "tests/data/events/floor1-autoplay.jsonl";

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The run's scratch folder shows up in save paths and messages; the recording names it DIR.
std::string WithoutFolder(std::string line, const std::string& folder) {
    for (auto at = line.find(folder); at != std::string::npos; at = line.find(folder, at))
        line.replace(at, folder.size(), "DIR");
    return line;
}

// The built-in player on the shipped content, headless, its events into the scratch folder.
CommandLine AutoplayOptions(const test_support::E2eRunFolder& scratch) {
    CommandLine options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = (scratch.path / "data").string();
    options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
    options.eventsFile = (scratch.path / "events.jsonl").string();
    return options;
}

TEST(RecordedEventsTest, TheFirstFloorPlaysAsRecorded) {
    test_support::E2eRunFolder scratch{"tarvo-recorded"};
    const fs::path data = scratch.path / "data";
    CommandLine options = AutoplayOptions(scratch);
    options.frames = kFrames;
    {
        GameApp app;
        std::string error;
        ASSERT_TRUE(app.Start(options, error)) << error;
        EXPECT_EQ(app.RunHeadless(), 0);
    }
    std::vector<std::string> played;
    for (const auto& line : ReadLines(scratch.path / "events.jsonl"))
        played.push_back(WithoutFolder(line, data.string()));

    if (std::getenv("TARVO_UPDATE_RECORDED_EVENTS")) {
        fs::create_directories(kRecording.parent_path());
        std::ofstream out(kRecording, std::ios::trunc);
        for (const auto& line : played) out << line << '\n';
        GTEST_SKIP() << "re-recorded " << kRecording;
    }
    const auto recorded = ReadLines(kRecording);
    ASSERT_FALSE(recorded.empty()) << "no recording at " << kRecording;
    for (size_t i = 0; i < std::min(played.size(), recorded.size()); ++i)
        ASSERT_EQ(played[i], recorded[i]) << "first difference at event " << i + 1;
    EXPECT_EQ(played.size(), recorded.size());
}

// The same floor, while a second world comes and goes in the same process: a preview of the main scene
// with its own data folder, save, event stream, input, clock and random draws, and a content check
// (which builds a scratch world of its own). Neither reaches into the game's world: its stream is
// still the recording, line for line, and the preview keeps what it was given.
TEST(RecordedEventsTest, ASecondWorldBesideTheGameLeavesItsStreamAsRecorded) {
    test_support::E2eRunFolder scratch{"tarvo-two-worlds"};
    const fs::path data = scratch.path / "data";
    CommandLine options = AutoplayOptions(scratch);
    std::vector<nlohmann::json> previewEvents;
    {
        GameApp app;
        std::string error;
        ASSERT_TRUE(app.Start(options, error)) << error;
        eng::World& game = app.World();
        for (int frame = 0; frame < kFrames; ++frame) {
            app.Frame(1.0f / 60.0f);
            if (frame == 400) {
                // Mid-run: the game has its own instances and save by now.
                Brantik::GameData gameSave = Brantik::SaveManager::currentSave();
                MainCharacter* gameCharacter = MainCharacter::Instance();
                ASSERT_NE(gameCharacter, nullptr);
                eng::ContentLibrary content{options.contentDir};
                ASSERT_TRUE(content.LoadIndex(error)) << error;
                eng::World preview;
                test_support::TempDataFolder previewData{preview, "tarvo-preview"};
                eng::EventStream::SetWriter(
                    [&](std::string_view line) { previewEvents.push_back(nlohmann::json::parse(line)); });
                Brantik::SaveManager::currentSave().level = 3;
                eng::Random::Seed(12345);
                eng::Time::SetTimeScale(0.5f);
                preview.SetContent(&content);
                preview.LoadScene("Game", eng::LoadMode::Single);
                preview.FlushEndOfFrame();
                for (int i = 0; i < 90; ++i) {
                    eng::Input::BeginFrame();
                    if (i == 10) eng::Input::FeedPointerDown(540, 960);
                    if (i == 12) eng::Input::FeedPointerUp();
                    preview.Frame(1.0f / 60.0f);
                }
                EXPECT_NE(MainCharacter::Instance(), nullptr);
                EXPECT_NE(MainCharacter::Instance(), gameCharacter) << "each world has its own";
                EXPECT_EQ(Brantik::SaveManager::currentSave().level, 3) << "the preview's save is its own";
                EXPECT_EQ(eng::Time::TimeScale(), 0.5f);
                game.MakeCurrent();
                EXPECT_EQ(MainCharacter::Instance(), gameCharacter);
                EXPECT_EQ(Brantik::SaveManager::currentSave(), gameSave);
                EXPECT_EQ(eng::Time::FrameCount(), frame + 1);
            }
            if (frame == 800) {
                eng::ContentLibrary content{options.contentDir};
                EXPECT_EQ(content.CheckAll(), 0);
            }
        }
        app.Quit();
    }
    std::vector<std::string> played;
    for (const auto& line : ReadLines(scratch.path / "events.jsonl"))
        played.push_back(WithoutFolder(line, data.string()));
    const auto recorded = ReadLines(kRecording);
    ASSERT_FALSE(recorded.empty()) << "no recording at " << kRecording;
    for (size_t i = 0; i < std::min(played.size(), recorded.size()); ++i)
        ASSERT_EQ(played[i], recorded[i]) << "first difference at event " << i + 1;
    EXPECT_EQ(played.size(), recorded.size());

    // The preview played its own third floor, on its own clock, from its first frame.
    ASSERT_FALSE(previewEvents.empty());
    EXPECT_FALSE(previewEvents.front().contains("frame")) << "the game's clock stamps only the game's events";
    bool thirdFloor = false;
    for (const auto& e : previewEvents)
        thirdFloor |= e["event"] == "scene_loaded" && e["name"] == "SCN_Level_3";
    EXPECT_TRUE(thirdFloor);
    EXPECT_FALSE(fs::exists(data / "GameSave.s.bad"));
}

}  // namespace
}  // namespace Tarvo

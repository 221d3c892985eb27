// Every shipped floor, loaded from a save that stands on it and played by the built-in player until
// the floor ends: it must load without a warning, start, and reach an outcome.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "kit/SaveFormat.h"
#include "kit/SaveManager.h"
#include "platform/core/Log.h"
#include "tests/support/E2eRunFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

constexpr int kShippedFloors = 12;

class FloorsTest : public ::testing::TestWithParam<int> {
protected:
    test_support::E2eRunFolder scratch{"tarvo-floors"};
    fs::path folder = scratch.path;
};

TEST_P(FloorsTest, TheBuiltInPlayerPlaysTheFloorToAnOutcome) {
    const int floor = GetParam();
    Brantik::GameData save;
    save.level = floor;
    scratch.WriteSave(save);

    CommandLine options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = (folder / "data").string();
    options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
    options.eventsFile = (folder / "events.jsonl").string();
    // Long enough for a floor whose slow fights the built-in player plays out to the end: its fixed
    // pace misses some enemies, and the tuned shooters wait long enough to let it.
    options.frames = 60 * 150;
    {
        GameApp app;
        std::string error;
        ASSERT_TRUE(app.Start(options, error)) << error;
        EXPECT_EQ(app.RunHeadless(), 0);
    }
    std::vector<nlohmann::json> events;
    std::ifstream in(folder / "events.jsonl");
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));

    std::vector<std::string> scenes, warnings;
    const nlohmann::json* end = nullptr;
    int kills = 0;
    for (const auto& e : events) {
        if (e["event"] == "scene_loaded") scenes.push_back(e["name"]);
        if (e["event"] == "warning") warnings.push_back(e["message"]);
        if (e["event"] == "kill") ++kills;
        if (e["event"] == "level_end" && !end) end = &e;
    }
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "SCN_Level_" + std::to_string(floor)), scenes.end());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_NE(end, nullptr) << "floor " << floor << " never ended";
    EXPECT_EQ((*end)["level"], floor);
    // The built-in player fights: a floor it wins had enemies to shoot.
    if ((*end)["won"] == true) {
        EXPECT_GT(kills, 0);
    }
    std::cout << "floor " << floor << ": " << ((*end)["won"] == true ? "won" : "lost") << " with score "
              << (*end)["score"] << ", " << kills << " kills\n";
}

INSTANTIATE_TEST_SUITE_P(ShippedFloors, FloorsTest, ::testing::Range(1, kShippedFloors + 1));

}  // namespace
}  // namespace Tarvo

// The whole event stream of the first floor, played by the built-in player, against a recording. A
// change to the code's structure must leave what the game does untouched; a change meant to alter the
// game re-records with TARVO_UPDATE_RECORDED_EVENTS=1 and says why in its commit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "tests/support/E2eRunFolder.h"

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

TEST(RecordedEventsTest, TheFirstFloorPlaysAsRecorded) {
    test_support::E2eRunFolder scratch{"tarvo-recorded"};
    const fs::path data = scratch.path / "data";
    CommandLine options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = data.string();
    options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
    options.eventsFile = (scratch.path / "events.jsonl").string();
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

}  // namespace
}  // namespace Tarvo

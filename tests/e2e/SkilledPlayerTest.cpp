// The built-in player at a skill, on the first floor: a better player runs up faster and clears the
// first group sooner; a seed repeats a run and another seed plays another; --floor starts where it
// says and --quit-after-level ends the run with the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "tests/support/E2eRunFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

struct Run {
    std::vector<nlohmann::json> events;
    std::vector<std::string> lines;

    std::vector<nlohmann::json> Named(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& e : events)
            if (e["event"] == name) found.push_back(e);
        return found;
    }
};

Run Play(std::optional<float> skill, std::uint32_t seed, int floor, long frames) {
    test_support::E2eRunFolder scratch{"tarvo-skill"};
    CommandLine options;
    options.headless = true;
    options.autoplay = true;
    options.autoplaySkill = skill;
    options.seed = seed;
    options.floor = floor;
    options.quitAfterLevel = true;
    options.dataDir = (scratch.path / "data").string();
    options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
    options.eventsFile = (scratch.path / "events.jsonl").string();
    options.frames = frames;
    {
        GameApp app;
        std::string error;
        EXPECT_TRUE(app.Start(options, error)) << error;
        if (!error.empty()) return {};
        EXPECT_EQ(app.RunHeadless(), 0);
    }
    Run run;
    std::ifstream in(scratch.path / "events.jsonl");
    for (std::string line; std::getline(in, line);) {
        run.events.push_back(nlohmann::json::parse(line));
        // The scratch folder differs from run to run; the rest of a line must not.
        if (run.events.back()["event"] != "save" && run.events.back()["event"] != "warning")
            run.lines.push_back(line);
    }
    return run;
}

// Real seconds from the first group's entry to its last enemy's death; the whole run's length when it
// never fell.
double SecondsToClearTheFirstGroup(const Run& run) {
    double entered = -1, last = -1;
    int killsAfterEntry = 0;
    for (const auto& e : run.events) {
        if (e["event"] == "group_enter" && entered < 0) entered = e["real_time"];
        if (e["event"] == "kill" && entered >= 0 && ++killsAfterEntry <= 3) last = e["real_time"];
        if (e["event"] == "group_enter" && e["group"] == "Group2") break;
    }
    if (entered < 0 || killsAfterEntry < 3) return 1e9;
    return last - entered;
}

TEST(SkilledPlayerTest, ABetterPlayerRunsUpFasterAndClearsTheFirstGroupSooner) {
    struct Row {
        const char* name;
        float skill;
        double saltoSpeed = 0;
        double secondsToClear = 0;
    };
    std::vector<Row> rows = {{"novice", 0.0f}, {"average", 0.5f}, {"expert", 1.0f}};
    constexpr int kSeeds = 4;
    for (Row& row : rows) {
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            // Through the first group: about fifteen seconds even for a slow player.
            Run run = Play(row.skill, seed, 1, 60 * 16);
            auto saltos = run.Named("salto");
            ASSERT_FALSE(saltos.empty()) << row.name << " seed " << seed << " never reached the chair";
            row.saltoSpeed += saltos.front()["speed"].get<double>() / kSeeds;
            row.secondsToClear += std::min(SecondsToClearTheFirstGroup(run), 15.0) / kSeeds;
        }
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i].saltoSpeed, rows[i - 1].saltoSpeed + 0.5)
            << rows[i].name << " pushes the chair faster than " << rows[i - 1].name;
        EXPECT_LT(rows[i].secondsToClear, rows[i - 1].secondsToClear)
            << rows[i].name << " clears the first group sooner than " << rows[i - 1].name;
    }
    for (const Row& row : rows)
        std::cout << row.name << ": salto at " << row.saltoSpeed << " m/s, first group cleared in "
                  << row.secondsToClear << " s\n";
}

TEST(SkilledPlayerTest, ASeedRepeatsARunAndAnotherSeedPlaysAnother) {
    Run first = Play(0.5f, 7, 1, 60 * 40);
    Run again = Play(0.5f, 7, 1, 60 * 40);
    Run other = Play(0.5f, 8, 1, 60 * 40);
    ASSERT_FALSE(first.lines.empty());
    EXPECT_EQ(first.lines, again.lines);
    EXPECT_NE(first.lines, other.lines);
}

TEST(SkilledPlayerTest, TheRunStartsOnTheFloorAskedAndEndsWithItsLevel) {
    Run run = Play(1.0f, 3, 2, 60 * 120);
    auto starts = run.Named("level_start");
    auto ends = run.Named("level_end");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["level"], 2);
    ASSERT_EQ(ends.size(), 1u) << "the run ends with its first level";
    EXPECT_EQ(ends[0]["level"], 2);
    EXPECT_EQ(run.events.back()["event"], "quit");
    EXPECT_LE(run.events.back()["frame"].get<long>(), ends[0]["frame"].get<long>() + 1)
        << "no frame is played after the outcome";
}

}  // namespace
}  // namespace Tarvo

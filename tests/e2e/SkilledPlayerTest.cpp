// The built-in player at a skill, on the first floor: a better player runs up faster and shoots the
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

struct PlayedRun {
    std::vector<nlohmann::json> events;
    std::vector<std::string> lines;

    std::vector<nlohmann::json> Named(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& e : events)
            if (e["event"] == name) found.push_back(e);
        return found;
    }
};

PlayedRun Play(std::optional<float> skill, std::uint32_t seed, int floor, long frames) {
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
    PlayedRun run;
    std::ifstream in(scratch.path / "events.jsonl");
    for (std::string line; std::getline(in, line);) {
        run.events.push_back(nlohmann::json::parse(line));
        // The scratch folder differs from run to run; the rest of a line must not.
        if (run.events.back()["event"] != "save" && run.events.back()["event"] != "warning")
            run.lines.push_back(line);
    }
    return run;
}

// Enemies of the first group down within four real seconds of its entry: a bullet in slow motion
// takes two of them to arrive, so what is left is the player's reaction and aim.
int QuickKillsInTheFirstGroup(const PlayedRun& run) {
    double entered = -1;
    int kills = 0;
    for (const auto& e : run.events) {
        if (e["event"] == "group_enter") {
            if (entered >= 0) break;
            entered = e["real_time"];
        }
        if (e["event"] == "kill" && entered >= 0 && e["real_time"].get<double>() - entered <= 4.0) ++kills;
    }
    return kills;
}

TEST(SkilledPlayerTest, ABetterPlayerRunsUpFasterAndShootsTheFirstGroupSooner) {
    struct Row {
        const char* name;
        float skill;
        double saltoSpeed = 0;
        int quickKills = 0;
    };
    std::vector<Row> rows = {{"novice", 0.0f}, {"average", 0.5f}, {"expert", 1.0f}};
    constexpr int kSeeds = 6;
    for (Row& row : rows) {
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            // Through four seconds of the first group, even for a slow player.
            PlayedRun run = Play(row.skill, seed, 1, 60 * 13);
            // A run-up too slow for the start line never jumps: it counts as no speed at all.
            auto saltos = run.Named("salto");
            if (saltos.empty()) {
                auto ends = run.Named("level_end");
                ASSERT_FALSE(ends.empty()) << row.name << " seed " << seed << " neither jumped nor lost";
                EXPECT_EQ(ends[0]["message"], "TOO SLOW");
            } else {
                row.saltoSpeed += saltos.front()["speed"].get<double>() / kSeeds;
            }
            row.quickKills += QuickKillsInTheFirstGroup(run);
        }
        std::cout << row.name << ": salto at " << row.saltoSpeed << " m/s, " << row.quickKills
                  << " quick kills in the first group\n";
    }
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_GT(rows[i].saltoSpeed, rows[i - 1].saltoSpeed + 0.5)
            << rows[i].name << " pushes the chair faster than " << rows[i - 1].name;
    EXPECT_GT(rows[2].quickKills, rows[0].quickKills + kSeeds / 2)
        << "the expert shoots sooner and straighter";
}

TEST(SkilledPlayerTest, ASeedRepeatsARunAndAnotherSeedPlaysAnother) {
    PlayedRun first = Play(0.5f, 7, 1, 60 * 40);
    PlayedRun again = Play(0.5f, 7, 1, 60 * 40);
    PlayedRun other = Play(0.5f, 8, 1, 60 * 40);
    ASSERT_FALSE(first.lines.empty());
    EXPECT_EQ(first.lines, again.lines);
    EXPECT_NE(first.lines, other.lines);
}

TEST(SkilledPlayerTest, TheRunStartsOnTheFloorAskedAndEndsWithItsLevel) {
    PlayedRun run = Play(1.0f, 3, 2, 60 * 120);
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

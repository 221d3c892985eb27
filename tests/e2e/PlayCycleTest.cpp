// Whole play cycles through the headless game with the shipped content: scripted input in, the event
// stream and the save file out.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "app/GameApp.h"
#include "kit/SaveFormat.h"
#include "kit/SaveManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "tests/support/E2eRunFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

struct PlayRun {
    std::vector<nlohmann::json> events;
    int exitCode = -1;

    std::vector<std::string> Named(const std::string& event, const char* field) const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["event"] == event) out.push_back(e.contains(field) ? e[field].dump() : "");
        return out;
    }
    std::vector<std::string> LevelScenes() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["event"] == "scene_loaded" && e["name"].get<std::string>().rfind("SCN_Level_", 0) == 0)
                out.push_back(e["name"]);
        return out;
    }
};

// Two runs made the same decisions: the same events in the same order, apart from the data folder's
// path and the wording that carries it.
void ExpectSameDecisions(const PlayRun& first, const PlayRun& second) {
    ASSERT_EQ(first.events.size(), second.events.size());
    for (size_t i = 0; i < first.events.size(); ++i) {
        auto a = first.events[i], b = second.events[i];
        a.erase("path");
        b.erase("path");
        a.erase("message");
        b.erase("message");
        EXPECT_EQ(a, b) << "event " << i;
    }
}

class PlayCycleTest : public ::testing::Test {
protected:
    test_support::E2eRunFolder scratch{"tarvo-e2e"};
    fs::path folder = scratch.path;

    PlayRun Play(const std::string& script, double seconds, bool autoplay = false,
                 const fs::path& record = {}) {
        std::ofstream(folder / "input.txt") << script;
        CommandLine options;
        options.headless = true;
        options.dataDir = (folder / "data").string();
        options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
        options.inputFile = (folder / "input.txt").string();
        options.eventsFile = (folder / "events.jsonl").string();
        options.seconds = seconds;
        options.autoplay = autoplay;
        options.recordFile = record.string();
        PlayRun run;
        {
            GameApp app;
            std::string error;
            EXPECT_TRUE(app.Start(options, error)) << error;
            if (!error.empty()) return run;
            run.exitCode = app.RunHeadless();
        }
        std::ifstream in(folder / "events.jsonl");
        for (std::string line; std::getline(in, line);) run.events.push_back(nlohmann::json::parse(line));
        return run;
    }

    Brantik::GameData SavedData() {
        std::ifstream in(folder / "data" / "GameSave.s", std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto decoded = Brantik::DecodeGameData(bytes);
        EXPECT_TRUE(decoded.data) << decoded.error;
        return decoded.data.value_or(Brantik::GameData{});
    }
};

TEST_F(PlayCycleTest, FreshStartWinReloadAndLoopBeyondTheAuthoredLevels) {
    // Tap the start screen, win (E), restart (R, which also saves), three times over: levels 1, 2
    // and then the loop.
    PlayRun run = Play(
        "0.2 tap 540 960\n0.5 key E\n1.0 key R\n1.2 tap 540 960\n1.5 key E\n2.0 key R\n2.2 tap 540 960\n2.5 "
        "key E\n3.0 key R\n",
        3.3);
    EXPECT_EQ(run.exitCode, 0);

    auto warnings = run.Named("warning", "message");
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.front().find("Creating save file in "), std::string::npos);
    EXPECT_NE(warnings.front().find((folder / "data" / "GameSave.s").string()), std::string::npos);

    EXPECT_EQ(run.LevelScenes(),
              (std::vector<std::string>{"SCN_Level_1", "SCN_Level_2", "SCN_Level_3", "SCN_Level_4"}));

    auto ends = run.Named("level_end", "level");
    EXPECT_EQ(ends, (std::vector<std::string>{"1", "2", "3"}));
    for (auto& won : run.Named("level_end", "won")) EXPECT_EQ(won, "true");

    Brantik::GameData saved = SavedData();
    EXPECT_EQ(saved.level, 4);

    // From the last authored floor on, the loop picks among the later floors (5 to 12): level L's
    // scene comes from the generator seeded with L + 1.
    saved.level = 12;
    scratch.WriteSave(saved);
    PlayRun loop =
        Play("0.2 tap 540 960\n0.5 key E\n1.0 key R\n1.2 tap 540 960\n1.5 key E\n2.0 key R\n", 2.3);
    std::vector<std::string> expected = {"SCN_Level_12"};
    eng::World generator;  // draws of its own
    for (int level : {13, 14}) {
        eng::Random::Seed(level + 1);
        expected.push_back("SCN_Level_" + std::to_string(eng::Random::Range(5, 13)));
    }
    EXPECT_EQ(loop.LevelScenes(), expected);
    EXPECT_EQ(loop.Named("level_end", "level"), (std::vector<std::string>{"12", "13"}));
    EXPECT_EQ(SavedData().level, 14);
}

TEST_F(PlayCycleTest, TheSavedLevelIsWhereTheNextRunStarts) {
    Play("0.2 tap 540 960\n0.5 key E\n", 1.0);
    EXPECT_EQ(SavedData().level, 2);
    PlayRun second = Play("", 0.2);
    EXPECT_EQ(second.LevelScenes(), (std::vector<std::string>{"SCN_Level_2"}));
    EXPECT_TRUE(second.Named("warning", "message").empty()) << "the file exists now: no creation warning";
}

TEST_F(PlayCycleTest, KeyEDoesNothingOnceTheLevelHasEnded) {
    PlayRun run = Play("0.2 tap 540 960\n0.5 key E\n0.7 key E\n0.9 key E\n", 1.2);
    EXPECT_EQ(run.Named("level_end", "won").size(), 1u);
    EXPECT_EQ(SavedData().level, 2);
}

TEST_F(PlayCycleTest, TheSameInputGivesTheSameRun) {
    const std::string script = "0.3 tap 540 960\n0.5 key E\n0.8 key R\n1.1 key E\n";
    PlayRun first = Play(script, 1.5);
    fs::remove_all(folder / "data");
    fs::create_directories(folder / "data");
    PlayRun second = Play(script, 1.5);
    ExpectSameDecisions(first, second);
}

TEST_F(PlayCycleTest, TheBuiltInPlayerWinsTheFirstFloorFightingEveryGroup) {
    PlayRun run = Play("", 45.0, true);
    // What happened on the first floor: everything up to its end.
    int groups = 0, kills = 0;
    const nlohmann::json* end = nullptr;
    for (const auto& e : run.events) {
        if (e["event"] == "level_end") {
            end = &e;
            break;
        }
        groups += e["event"] == "group_enter";
        kills += e["event"] == "kill";
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ((*end)["won"], true);
    EXPECT_EQ((*end)["level"], 1);
    EXPECT_EQ(groups, 3);
    EXPECT_GE(kills, 6);
    EXPECT_GT((*end)["score"].get<int>(), 0);
    // The built-in player presses the reward screen's Next: the run goes on to the next floor.
    EXPECT_GE(SavedData().level, 2);
    EXPECT_GE(SavedData().currencyCount, (*end)["score"].get<int>()) << "the level's score goes to the coins";

    // Every beat is heard: the run-up's taps, the salto, the volley and its hits, the win, the
    // reward bar, the button, and the two music loops; nothing blows up as the level loads.
    std::set<std::string> heard;
    bool loading = true;
    for (const auto& e : run.events) {
        if (e["event"] == "level_start") loading = false;
        if (e["event"] != "sound") continue;
        heard.insert(e["name"].get<std::string>());
        if (loading) {
            EXPECT_NE(e["name"], "explosion") << "a barrel is heard before the level starts";
        }
    }
    for (const char* beat : {"music_menu", "tap", "salto", "music_play", "shot", "body_hit", "explosion",
                             "win", "bar_fill", "click"})
        EXPECT_TRUE(heard.count(beat)) << beat;
}

TEST_F(PlayCycleTest, ATooSlowRunUpFailsWithTheLoseStingerAndTheScreensMusic) {
    std::string slowTaps;
    for (int i = 0; i < 32; ++i) slowTaps += std::to_string(0.2 + 0.25 * i) + " tap 540 960\n";
    PlayRun run = Play(slowTaps, 9.0);
    std::vector<std::string> after;
    bool ended = false;
    for (const auto& e : run.events) {
        if (e["event"] == "level_end") {
            ended = true;
            EXPECT_EQ(e["won"], false);
        }
        if (ended && e["event"] == "sound") after.push_back(e["name"]);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(after, (std::vector<std::string>{"lose", "music_menu"}));
}

TEST_F(PlayCycleTest, TheFirstFloorsBeatsReachTheEventStream) {
    PlayRun run = Play("", 30.0, true);
    std::vector<const nlohmann::json*> tutorial, labels, popups;
    int kills = 0;
    for (const auto& e : run.events) {
        if (e["event"] == "level_end") break;
        if (e["event"] == "tutorial") tutorial.push_back(&e);
        if (e["event"] == "kill_label") labels.push_back(&e);
        if (e["event"] == "popup") popups.push_back(&e);
        kills += e["event"] == "kill";
    }
    // A fresh save: the first enemy shows the hint, and the first shot takes it away.
    ASSERT_EQ(tutorial.size(), 2u);
    EXPECT_EQ((*tutorial[0])["shown"], true);
    EXPECT_EQ((*tutorial[1])["shown"], false);
    EXPECT_GE((*tutorial[1])["frame"], (*tutorial[0])["frame"]);
    // One popup per kill, worth what the kill scored; a label for each chain of two or more.
    EXPECT_EQ(static_cast<int>(popups.size()), kills);
    for (const auto* p : popups) {
        EXPECT_EQ((*p)["points"].get<int>() % 100, 0);
    }
    ASSERT_FALSE(labels.empty()) << "the built-in player chains kills on the first floor";
    for (const auto* l : labels) {
        int chain = (*l)["chain"];
        EXPECT_GE(chain, 2);
        EXPECT_EQ((*l)["text"], chain == 2 ? "DOUBLE KILL!" : chain == 3 ? "TRIPLE KILL!" : "MULTI KILL!");
        EXPECT_TRUE(l->contains("real_time") && l->contains("game_time"));
    }
}

TEST_F(PlayCycleTest, AFloorRecordedFromTheBuiltInPlayerPlaysBackToTheSameEvents) {
    // Each run's world starts its generator afresh, as two fresh processes do.
    PlayRun played = Play("", 30.0, true, folder / "played.txt");
    std::ifstream in(folder / "played.txt");
    std::stringstream recording;
    recording << in.rdbuf();
    fs::remove_all(folder / "data");
    fs::create_directories(folder / "data");
    // The file alone, no built-in player; recorded again, it gives itself back.
    PlayRun replayed = Play(recording.str(), 30.0, false, folder / "replayed.txt");
    std::ifstream again(folder / "replayed.txt");
    std::stringstream rerecorded;
    rerecorded << again.rdbuf();

    auto ends = played.Named("level_end", "won");
    ASSERT_FALSE(ends.empty()) << "the built-in player finishes the floor in the time";
    EXPECT_EQ(ends.front(), "true");
    EXPECT_GT(played.Named("kill", "frame").size(), 3u);
    ExpectSameDecisions(played, replayed);
    EXPECT_EQ(recording.str(), rerecorded.str());
}

// The built-in player plays on for as long as it runs: floor after floor, each level decided and the
// next one started, normal time at every end, whatever was left standing in view.
TEST_F(PlayCycleTest, TheBuiltInPlayerPlaysFloorAfterFloorWithoutStalling) {
    PlayRun run = Play("", 330.0, true);
    std::vector<double> starts;
    int ends = 0, wins = 0;
    for (const auto& e : run.events) {
        if (e["event"] == "level_start") starts.push_back(e["real_time"].get<double>());
        if (e["event"] != "level_end") continue;
        ++ends;
        wins += e["won"].get<bool>();
        EXPECT_EQ(e["time_scale"], 1.0) << "level " << e["level"] << " ends in normal time";
    }
    EXPECT_GE(ends, 6) << "six floors in a row";
    EXPECT_GT(wins, ends / 2) << "it wins most";
    ASSERT_FALSE(starts.empty());
    starts.push_back(run.events.back()["real_time"].get<double>());
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_LT(starts[i] - starts[i - 1], 100.0) << "floor " << i << " took too long: stalled";
}

TEST_F(PlayCycleTest, ATerminatedRunQuitsThroughTheGameAndSaves) {
    // No frame limit: the run goes on until the signal, which must end it through the quit path.
    std::string data = (folder / "data").string();
    std::string events = (folder / "events.jsonl").string();
    std::string command = "timeout --preserve-status -s TERM 1 " + std::string(TARVO_HEADLESS_BINARY) +
                          " --headless --data-dir " + data + " --events " + events + " 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(events);
    std::vector<std::string> kinds;
    for (std::string line; std::getline(in, line);) kinds.push_back(nlohmann::json::parse(line)["event"]);
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], "save");
    EXPECT_EQ(kinds.back(), "quit");
}

TEST_F(PlayCycleTest, AQuitSignalWhileTheGameIsStillLoadingEndsItThroughTheSave) {
    // The signal is raised from inside the boot, at the first line the loading game logs (its
    // "Creating save file" on a fresh folder): no timing involved. Without handlers installed by
    // then, the signal's default action ends this very test process.
    bool raised = false;
    int sink = eng::Log::AddSink([&raised](const eng::LogMessage&) {
        if (raised) return;
        raised = true;
        std::raise(SIGTERM);
    });
    CommandLine options;
    options.headless = true;
    options.dataDir = (folder / "data").string();
    options.contentDir = std::string(TARVO_SOURCE_DIR) + "/content";
    options.eventsFile = (folder / "events.jsonl").string();
    std::string error;
    // No frame limit: only the signal ends the run.
    int code = RunHeadlessGame(options, error);
    eng::Log::RemoveSink(sink);
    EXPECT_TRUE(raised);
    EXPECT_EQ(code, 0) << error;
    std::ifstream in(folder / "events.jsonl");
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2]["event"], "save");
    EXPECT_EQ(events.back()["event"], "quit");
    EXPECT_EQ(events.back()["frame"], 0) << "the quit comes before the first frame";
}

TEST_F(PlayCycleTest, ADamagedSaveIsKeptAsideAndTheGameStartsFresh) {
    std::ofstream(folder / "data" / "GameSave.s", std::ios::binary) << "not a save at all";
    PlayRun run = Play("", 0.2);
    EXPECT_EQ(run.LevelScenes(), (std::vector<std::string>{"SCN_Level_1"}));
    EXPECT_TRUE(fs::exists(folder / "data" / "GameSave.s.bad"));
    bool named = false;
    for (auto& w : run.Named("warning", "message")) named |= w.find("GameSave.s") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(SavedData().level, 1);
}

TEST_F(PlayCycleTest, ContentThatCannotLoadIsAOneLineErrorNamingTheFile) {
    fs::path broken = folder / "content";
    fs::create_directories(broken / "scenes");
    std::ofstream(broken / "scenes.json") << R"({"scenes": ["Game"]})";
    std::ofstream(broken / "scenes" / "Game.json") << R"({"objects": [ {"name": "GameManager", } ]})";
    struct Case {
        std::string contentDir;
        std::string expected;
    };
    for (const Case& c : {Case{(folder / "nowhere").string(), "scenes.json: cannot open"},
                          Case{broken.string(), "scenes/Game.json"}}) {
        CommandLine options;
        options.headless = true;
        options.dataDir = (folder / "data").string();
        options.contentDir = c.contentDir;
        options.frames = 1;
        GameApp app;
        std::string error;
        EXPECT_FALSE(app.Start(options, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(CommandLineTest, BadOptionsAndScriptsAreOneLineErrorsNamingTheValue) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"--frames", "ten"}, "--frames"},
        {{"--seconds"}, "--seconds needs"},
        {{"--window-size", "540"}, "--window-size"},
        {{"--scene-scale", "0.2"}, "--scene-scale: expected a scale from 0.5 to 1"},
        {{"--scene-scale", "full"}, "found \"full\""},
        {{"--bogus"}, "unknown option \"--bogus\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::string error;
    EXPECT_FALSE(InputScript::Parse("0.5 tap 1 2\n\n1.0 jump\n", error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_FALSE(InputScript::Parse("0.5 key Q\n", error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    auto ok = InputScript::Parse("# comment\n0.5 down 10 20\n0.6 up\n0.7 tap 1 2\n0.8 key E\n", error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Events().size(), 4u);
}

}  // namespace
}  // namespace Tarvo

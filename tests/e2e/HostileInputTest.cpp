// The headless game against hostile surroundings: a second copy on the same data folder, names that
// are not UTF-8 in the event stream, command-line values no run can mean.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/DataFolderLock.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    // Stays -1 for a run that did not exit by itself, such as one ended by a signal, so it matches
    // neither the 0 nor the 2 the tests expect.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes as the game wrote them. A file that cannot be opened reads as empty
// text.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side in separate folders. A
        // leftover folder of the same name is cleared first, so no old save can satisfy a check.
        folder =
            fs::temp_directory_path() / ("tarvo-hostile-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    void TearDown() override { fs::remove_all(folder); }

    // The headless binary with `args` (each single-quoted for the shell), output kept apart.
    Outcome Tarvo(const std::vector<std::string>& args) {
        // Inside single quotes the shell passes spaces and raw bytes through unchanged, so an
        // argument must not contain a single quote itself.
        std::string command = std::string(TARVO_HEADLESS_BINARY) + " --headless";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >" + (folder / "out").string() + " 2>" + (folder / "err").string();
        int status = std::system(command.c_str());
        Outcome run;
        // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512, and WEXITSTATUS turns it back into 2.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Slurp(folder / "out");
        run.err = Slurp(folder / "err");
        return run;
    }

    fs::path folder;
};

// The second copy stops before it reads or writes anything, so the first keeps its progress.
TEST_F(HostileInputTest, ASecondCopyOnTheSameDataFolderRefusesToStart) {
    const fs::path data = folder / "data";
    // The test process holds the lock itself and so plays the first copy, which needs no timing
    // between two running games.
    eng::DataFolderLock first;
    std::string message;
    ASSERT_EQ(first.Acquire(data, message), eng::DataFolderLock::Outcome::Locked) << message;

    Outcome second = Tarvo({"--data-dir", data.string(), "--frames", "30"});
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_NE(
        second.err.find("tarvo: the data folder " + data.string() + " is in use by another running copy"),
        std::string::npos)
        << second.err;
    // The first newline must also be the last character. On empty text both sides equal npos, so
    // it is the message check above that catches a silent exit.
    EXPECT_EQ(second.err.find('\n'), second.err.size() - 1) << "one line: " << second.err;
    EXPECT_FALSE(fs::exists(data / "GameSave.s"));

    // The same arguments succeed once the lock is gone, which shows that the lock alone caused the
    // refusal.
    first.Release();
    Outcome alone = Tarvo({"--data-dir", data.string(), "--frames", "30"});
    EXPECT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_TRUE(fs::exists(data / "GameSave.s"));
}

TEST_F(HostileInputTest, NamesThatAreNotUtf8ReachTheEventStreamReplaced) {
    // The bytes FF and FE never occur in valid UTF-8, yet a Linux file name may hold them. SetUp
    // does not create this folder, so the game has to.
    const fs::path data = folder / "data-\xff\xfe";
    Outcome run = Tarvo({"--data-dir", data.string(), "--frames", "30", "--events", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    bool saved = false;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // With "--events -" the events arrive on standard output, and parse throws on a line that
        // is not JSON, so stray output fails the test too.
        nlohmann::json event = nlohmann::json::parse(line);
        if (event["event"] == "save") {
            saved = true;
            // Each bad byte becomes one replacement character, U+FFFD, which is EF BF BD in UTF-8:
            // two bytes in, two characters out.
            EXPECT_NE(event["path"].get<std::string>().find("data-\xef\xbf\xbd\xef\xbf\xbd"),
                      std::string::npos)
                << line;
        }
    }
    EXPECT_TRUE(saved) << run.out;
    // Only the event text is altered; the save itself lies under the raw name.
    EXPECT_TRUE(fs::exists(data / "GameSave.s"));
}

TEST_F(HostileInputTest, ValuesNoRunCanMeanAreOneLineExitTwoMessages) {
    fs::create_directories(folder / "a-folder");
    fs::create_directories(folder / "empty-content");
    // A well-formed file with no scenes separates the empty list from the missing file, which the
    // "nowhere" case covers.
    std::ofstream(folder / "empty-content" / "scenes.json") << R"({"scenes": []})";
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // C's strtod reads "nan" and "inf" as numbers, so a parse that merely succeeds does not rule
    // them out. 1e300 is finite and has to fail on size instead. The last case expects only the
    // path, leaving the wording of the reason open.
    const std::vector<Case> cases = {
        {{"--seconds", "nan"}, "--seconds: expected a number of seconds from 0, found \"nan\""},
        {{"--seconds", "inf"}, "--seconds: expected a number of seconds from 0, found \"inf\""},
        {{"--seconds", "1e300"}, "--seconds: 1e300 seconds is more than 30 days"},
        {{"--frames", "99999999999"}, "--frames: 99999999999 frames is more than 30 days"},
        {{"--autoplay", "--autoplay-skill", "fast"},
         "--autoplay-skill: expected novice, average, expert or a number from 0 to 1, found \"fast\""},
        {{"--seed", "x"}, "--seed: expected a whole number from 0 to 4294967295, found \"x\""},
        {{"--input", (folder / "a-folder").string()}, (folder / "a-folder").string() + ": is a folder"},
        {{"--content", (folder / "empty-content").string()},
         (folder / "empty-content" / "scenes.json").string() + ": /scenes: the scene list is empty"},
        {{"--content", (folder / "nowhere").string()}, (folder / "nowhere" / "scenes.json").string()},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Every case gets the test's own data folder, so a value accepted by mistake cannot touch
        // a real save.
        args.insert(args.end(), {"--data-dir", (folder / "data").string()});
        Outcome run = Tarvo(args);
        EXPECT_EQ(run.exitCode, 2) << c.args[0] << " " << c.args[1];
        EXPECT_NE(run.err.find("tarvo: " + c.expected), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

}  // namespace
}  // namespace Tarvo

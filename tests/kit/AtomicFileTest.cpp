#include "kit/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Brantik {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvo-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        target = folder / "GameSave.s";
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
    static void Put(const fs::path& path, std::string_view text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Content(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The names of the files in the folder beside the target.
    std::vector<std::string> Beside() const {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(folder))
            if (entry.path() != target) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    fs::path target;
};

TEST_F(AtomicFileTest, WritesTheWholeFileAndLeavesNoTemporary) {
    AtomicWriteResult result = AtomicFile::Write(target, Bytes("first"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.error, "");
    result = AtomicFile::Write(target, Bytes("second, longer"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Content(target), "second, longer");
    EXPECT_TRUE(AtomicFile::IsTemporaryOf(result.temporary, target)) << result.temporary;
    EXPECT_TRUE(Beside().empty());
}

// A crash at any step leaves the old file or the new one, whole; the next save still works.
TEST_F(AtomicFileTest, InterruptionAtEveryStepKeepsAWholeFile) {
    using Step = AtomicFile::Step;
    const std::string oldContent = "the previous save, which must survive";
    const std::string newContent = "the new save";
    for (Step step : {Step::TempCreated, Step::PartlyWritten, Step::Written, Step::Synced, Step::Renamed}) {
        for (bool hadFile : {true, false}) {
            SCOPED_TRACE(std::string(AtomicFile::StepName(step)) +
                         (hadFile ? ", over a file" : ", no file yet"));
            fs::remove(target);
            if (hadFile) Put(target, oldContent);

            std::vector<Step> seen;
            AtomicWriteResult result = AtomicFile::Write(target, Bytes(newContent), [&](Step s) {
                seen.push_back(s);
                return s != step;
            });
            EXPECT_FALSE(result.ok);
            EXPECT_NE(result.error.find("interrupted"), std::string::npos) << result.error;
            EXPECT_EQ(seen.back(), step);
            // What a crash leaves is this write's own temporary file (or nothing after the rename).
            if (step != Step::Renamed) {
                EXPECT_TRUE(fs::exists(result.temporary));
            }

            if (step == Step::Renamed) {
                EXPECT_EQ(Content(target), newContent);
            } else if (hadFile) {
                EXPECT_EQ(Content(target), oldContent);
            } else {
                EXPECT_FALSE(fs::exists(target));
            }

            result = AtomicFile::Write(target, Bytes("after the crash"));
            ASSERT_TRUE(result.ok) << result.error;
            EXPECT_EQ(Content(target), "after the crash");
            AtomicFile::RemoveStaleTemporaries(target);
            EXPECT_TRUE(Beside().empty());
        }
    }
}

TEST_F(AtomicFileTest, ALongerReadOnlyStaleTemporaryIsNotMixedIn) {
    // Left by older builds (fixed name) and by interrupted writes (their own names).
    for (const char* name : {"GameSave.s.tmp", "GameSave.s.tmp-a1b2c3"}) {
        const fs::path temp = folder / name;
        Put(temp, "stale bytes from an older, longer save");
        fs::permissions(temp, fs::perms::owner_read);
    }
    Put(folder / "GameSave.s.bad", "kept");
    AtomicWriteResult result = AtomicFile::Write(target, Bytes("short"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Content(target), "short");
    AtomicFile::RemoveStaleTemporaries(target);
    EXPECT_EQ(Beside(), std::vector<std::string>{"GameSave.s.bad"});
}

// Two copies of the game saving into one folder at once: one is cut off halfway (killed, or simply
// slower), the other finishes. The finished write must put its own whole file in place, never the
// other's half-written one.
TEST_F(AtomicFileTest, InterleavedWritersEachRenameTheirOwnWholeFile) {
    using Step = AtomicFile::Step;
    const std::string mine = "the first copy's whole save, longer than the other";
    const std::string theirs = "the second copy's save, cut off halfway";
    for (Step when : {Step::TempCreated, Step::PartlyWritten, Step::Written}) {
        SCOPED_TRACE(AtomicFile::StepName(when));
        Put(target, "old");
        AtomicWriteResult other;
        AtomicWriteResult result = AtomicFile::Write(target, Bytes(mine), [&](Step s) {
            if (s == when)
                other =
                    AtomicFile::Write(target, Bytes(theirs), [](Step t) { return t != Step::PartlyWritten; });
            return true;
        });
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_FALSE(other.ok);
        EXPECT_NE(other.temporary, result.temporary);
        EXPECT_EQ(Content(target), mine);
        AtomicFile::RemoveStaleTemporaries(target);
    }
}

TEST_F(AtomicFileTest, FailuresNameThePathAndKeepTheOldFile) {
    // The target is a folder: the rename fails after a complete temporary file was written.
    fs::create_directory(target);
    AtomicWriteResult result = AtomicFile::Write(target, Bytes("new"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(Beside().empty());

    // The folder does not exist: nothing can be created.
    const fs::path nowhere = folder / "missing" / "GameSave.s";
    result = AtomicFile::Write(nowhere, Bytes("new"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find((folder / "missing" / "GameSave.s.tmp").string()), std::string::npos)
        << result.error;
}

}  // namespace
}  // namespace Brantik

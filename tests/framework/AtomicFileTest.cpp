/*
 * Runs AtomicFile::Write on real files and checks that the target holds its old content or its new
 * content, not a mixture. Each test works in a folder of its own, made before it and removed after
 * it. A crash is imitated through the callback that Write calls at each step: returning false
 * stops the write there, and the test then looks at what is left on disk. Failures come back in
 * the result's ok and error, so the tests check the message as well as the files.
 */
#include "framework/AtomicFile.h"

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
        // mkdtemp replaces the six X characters in place, so afterwards pattern holds the name of
        // the folder that was really created.
        std::string pattern = (fs::temp_directory_path() / "tarvo-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        target = folder / "GameSave.s";
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
    // Replaces any earlier content. The stream is a temporary, closed at the end of the statement,
    // so the text is in the file when Put returns.
    static void Put(const fs::path& path, std::string_view text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, so absence has to be tested with fs::exists.
    static std::string Content(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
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
    EXPECT_FALSE(fs::exists(AtomicFile::TempPathFor(target)));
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
            // The previous round ended with a complete save at the target, so it is cleared to
            // make "no file yet" true.
            fs::remove(target);
            if (hadFile) Put(target, oldContent);

            std::vector<Step> seen;
            AtomicWriteResult result = AtomicFile::Write(target, Bytes(newContent), [&](Step s) {
                seen.push_back(s);
                return s != step;
            });
            EXPECT_FALSE(result.ok);
            EXPECT_NE(result.error.find("interrupted"), std::string::npos) << result.error;
            // The refused step is the last one reported: Write must not go on to later steps after
            // a false.
            EXPECT_EQ(seen.back(), step);

            // Once the rename is done the new save is in place although ok is false, so a failed
            // result does not by itself mean that the old content is still there.
            if (step == Step::Renamed) {
                EXPECT_EQ(Content(target), newContent);
            } else if (hadFile) {
                EXPECT_EQ(Content(target), oldContent);
            } else {
                EXPECT_FALSE(fs::exists(target));
            }

            // Nothing is cleaned up first, so this write has to cope with whatever the interrupted
            // one left behind.
            result = AtomicFile::Write(target, Bytes("after the crash"));
            ASSERT_TRUE(result.ok) << result.error;
            EXPECT_EQ(Content(target), "after the crash");
            EXPECT_FALSE(fs::exists(AtomicFile::TempPathFor(target)));
        }
    }
}

TEST_F(AtomicFileTest, ALongerReadOnlyStaleTemporaryIsNotMixedIn) {
    const fs::path temp = AtomicFile::TempPathFor(target);
    Put(temp, "stale bytes from an older, longer save");
    // The leftover is longer than "short", so writing over it without truncating would leave its
    // tail behind, and its read-only mode can make a plain open for writing fail.
    fs::permissions(temp, fs::perms::owner_read);
    AtomicWriteResult result = AtomicFile::Write(target, Bytes("short"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Content(target), "short");
}

TEST_F(AtomicFileTest, FailuresNameThePathAndKeepTheOldFile) {
    // The target is a folder: the rename fails after a complete temporary file was written.
    fs::create_directory(target);
    AtomicWriteResult result = AtomicFile::Write(target, Bytes("new"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_FALSE(fs::exists(AtomicFile::TempPathFor(target)));

    // The folder does not exist: nothing can be created.
    const fs::path nowhere = folder / "missing" / "GameSave.s";
    // Here the error names the temporary path, not the target, because the temporary file is the
    // first thing that cannot be created.
    result = AtomicFile::Write(nowhere, Bytes("new"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(AtomicFile::TempPathFor(nowhere).string()), std::string::npos)
        << result.error;
}

}  // namespace
}  // namespace Brantik

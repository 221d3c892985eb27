/*
 * Checks the lock that keeps two copies of the game from sharing one data folder, using a fresh
 * temporary folder per test. One lock takes the folder, a second is refused with a message naming
 * the owning process, and that second one succeeds once the first is released. A folder that does
 * not exist gives a different outcome from one already in use.
 */
#include "platform/core/DataFolderLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace eng {
namespace {

namespace fs = std::filesystem;

class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the path has to sit in a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "tarvo-lock-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// flock belongs to the open file, so two locks in one process stand for two copies of the game.
TEST_F(DataFolderLockTest, ASecondCopyIsToldWhoOwnsTheFolderUntilTheFirstLetsGo) {
    DataFolderLock first;
    std::string message;
    ASSERT_EQ(first.Acquire(folder, message), DataFolderLock::Outcome::Locked) << message;
    EXPECT_TRUE(first.Held());
    // The lock file can be read while the lock is held, and its first word is the owner's process
    // number.
    std::ifstream owner(folder / DataFolderLock::kFileName);
    std::string pid;
    owner >> pid;
    EXPECT_EQ(pid, std::to_string(::getpid()));

    DataFolderLock second;
    EXPECT_EQ(second.Acquire(folder, message), DataFolderLock::Outcome::HeldByAnother);
    EXPECT_FALSE(second.Held());
    EXPECT_NE(message.find("the data folder " + folder.string() + " is in use by another running copy"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos) << message;
    EXPECT_NE(message.find("--data-dir"), std::string::npos) << message;

    first.Release();
    // A refused lock object stays usable: the failed Acquire leaves nothing behind that blocks
    // this one.
    EXPECT_EQ(second.Acquire(folder, message), DataFolderLock::Outcome::Locked) << message;
}

TEST_F(DataFolderLockTest, AFolderThatTakesNoLockFileSaysSo) {
    DataFolderLock lock;
    std::string message;
    EXPECT_EQ(lock.Acquire(folder / "missing", message), DataFolderLock::Outcome::Unlockable);
    EXPECT_FALSE(lock.Held());
    EXPECT_NE(message.find((folder / "missing" / DataFolderLock::kFileName).string()), std::string::npos)
        << message;
}

}  // namespace
}  // namespace eng

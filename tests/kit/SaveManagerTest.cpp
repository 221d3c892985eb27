/*
 * Runs the save manager on real files in a temporary folder and checks where an outcome shows: the
 * bytes on disk, the captured warnings and the "save" events. A record goes from currentSave
 * through SaveGame to the file and comes back through LoadGame, which returns it and leaves the
 * assignment to the caller. The tests also cover damaged files, values out of range, failing
 * writes and background saves, whose results on disk are certain only after WaitForWrites or once
 * background writes are switched off.
 */
#include "kit/SaveManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "kit/AtomicFile.h"
#include "kit/SaveFormat.h"
#include "platform/core/EventStream.h"
#include "platform/core/Log.h"
#include "platform/core/Storage.h"
#include "platform/core/World.h"

namespace Brantik {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Gives an empty vector when the file cannot be opened, so a missing file and an empty one look
// alike; tests that care about the difference ask the file system.
Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes can be read back on the next line.
void PutBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
Bytes Reference(const std::string& name) {
    return FileBytes(fs::path(TARVO_TEST_DATA_DIR) / "save" / name);
}
GameData Progress() {
    return {7, 3, 1350, 0.75f, 2, true};
}

// Gives each test its own world, data folder and log capture, because SaveManager is used through
// static calls and offers no object to recreate.
class SaveManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvo-save-XXXXXX").string();
        // mkdtemp writes the name it chose over the six X characters, so the pattern must be a
        // modifiable string and is copied to folder only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        eng::Storage::SetDataFolder(folder);
        eng::Log::SetEchoToStderr(false);
        // Each event arrives as one line of JSON. Only the paths of "save" events are kept, so
        // other events do not disturb the counts.
        eng::EventStream::SetWriter([this](std::string_view line) {
            const nlohmann::json e = nlohmann::json::parse(line);
            if (e["event"] == "save") savedPaths.push_back(e["path"]);
        });
    }
    void TearDown() override {
        eng::Log::SetEchoToStderr(true);
        fs::remove_all(folder);
    }

    fs::path SaveFile() const { return folder / "GameSave.s"; }
    fs::path BadFile() const { return folder / "GameSave.s.bad"; }

    eng::World world;  // the data folder and the event stream are the world's
    fs::path folder;
    std::vector<std::string> savedPaths;
    eng::LogCapture log;
};

TEST_F(SaveManagerTest, FirstStartWritesTheFreshFile) {
    EXPECT_EQ(SaveManager::SavePath(), SaveFile());
    std::optional<GameData> loaded = SaveManager::LoadGame();
    ASSERT_TRUE(loaded);
    // With no file to read, the result is the current record, which is still the initial one here.
    EXPECT_EQ(*loaded, GameData{});
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Creating save file in " + SaveFile().string()});
    EXPECT_EQ(FileBytes(SaveFile()), Reference("fresh.GameSave.s"));
    EXPECT_EQ(savedPaths, std::vector<std::string>{SaveFile().string()});
}

TEST_F(SaveManagerTest, SavingTwiceGivesIdenticalFiles) {
    SaveManager::currentSave() = Progress();
    ASSERT_TRUE(SaveManager::SaveGame());
    const Bytes first = FileBytes(SaveFile());
    ASSERT_TRUE(SaveManager::SaveGame());
    // Holds only if the encoding depends on nothing but the record, with no time stamp or counter
    // in it.
    EXPECT_EQ(FileBytes(SaveFile()), first);
    EXPECT_EQ(first, Reference("progress.GameSave.s"));
    EXPECT_EQ(savedPaths.size(), 2u);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(SaveManagerTest, LoadsExistingSavesWhateverTheLibraryName) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"the progress reference", Reference("progress.GameSave.s")},
        {"another library",
         EncodeGameData(Progress(), "Tarvo.Old, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutBytes(SaveFile(), c.bytes);
        std::optional<GameData> loaded = SaveManager::LoadGame();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, Progress());
        EXPECT_EQ(SaveManager::currentSave(), GameData{}) << "the caller assigns currentSave";
        // The foreign library name therefore stays in the file after a load.
        EXPECT_EQ(FileBytes(SaveFile()), c.bytes) << "loading does not rewrite";
        EXPECT_FALSE(fs::exists(BadFile()));
    }
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_TRUE(savedPaths.empty());
}

// Each kind of damage must leave three traces: the old content under the .bad name, a fresh file
// in its place and a single warning that ties them together.
TEST_F(SaveManagerTest, ADamagedFileIsKeptAsideAndReplacedByAFreshSave) {
    Bytes truncated = Reference("progress.GameSave.s");
    truncated.resize(100);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* problem;
    };
    // The folder case has to stay last. It leaves a folder under the .bad name, and the loop
    // clears only the save file, so a later case could not write its older .bad file there.
    const Case cases[] = {
        {"truncated", [&](const fs::path& p) { PutBytes(p, truncated); }, "byte "},
        {"empty", [](const fs::path& p) { PutBytes(p, {}); }, "byte 0: the file ends"},
        {"foreign",
         [](const fs::path& p) {
             PutBytes(p, {'{', '}', '\n'});
         },
         "expected the serialisation header"},
        {"far too large", [](const fs::path& p) { PutBytes(p, Bytes(100000, 0)); }, "larger than"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case left, since a folder cannot be created where a file
        // exists.
        fs::remove_all(SaveFile());
        // An older damaged file gives way to the newest one.
        PutBytes(BadFile(), {'o', 'l', 'd'});
        c.make(SaveFile());
        // Kind and contents are noted before the load, which moves the damaged item away.
        const bool isFile = fs::is_regular_file(SaveFile());
        const Bytes original = isFile ? FileBytes(SaveFile()) : Bytes{};
        // A record that differs from the initial one shows that a damaged file yields fresh data
        // and leaves the current record alone.
        SaveManager::currentSave() = Progress();
        log.Clear();
        savedPaths.clear();

        std::optional<GameData> loaded = SaveManager::LoadGame();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, GameData{});
        EXPECT_EQ(SaveManager::currentSave(), Progress());

        ASSERT_EQ(log.Warnings().size(), 1u);
        const std::string warning = log.Warnings()[0];
        EXPECT_NE(warning.find(SaveFile().string()), std::string::npos) << warning;
        EXPECT_NE(warning.find(c.problem), std::string::npos) << warning;
        EXPECT_NE(warning.find(BadFile().string()), std::string::npos) << warning;

        if (isFile)
            EXPECT_EQ(FileBytes(BadFile()), original);
        else
            EXPECT_TRUE(fs::is_directory(BadFile()));
        EXPECT_EQ(FileBytes(SaveFile()), Reference("fresh.GameSave.s"));
        EXPECT_EQ(savedPaths, std::vector<std::string>{SaveFile().string()});
    }
}

TEST_F(SaveManagerTest, AFailedWriteIsAWarningAndNoSaveEvent) {
    // A folder in the file's place cannot be replaced by a file.
    fs::create_directory(SaveFile());
    SaveManager::currentSave() = Progress();
    EXPECT_FALSE(SaveManager::SaveGame());
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_NE(log.Warnings()[0].find("Cannot write the save file " + SaveFile().string()), std::string::npos);
    // EISDIR is what the system reports when a file is to replace a folder; the warning must pass
    // the reason on.
    EXPECT_NE(log.Warnings()[0].find(std::strerror(EISDIR)), std::string::npos) << log.Warnings()[0];
    EXPECT_TRUE(savedPaths.empty());
    EXPECT_TRUE(fs::is_directory(SaveFile()));
    // The new content is prepared in a temporary file beside the target, and a failed save must
    // not leave it behind.
    for (auto& entry : fs::directory_iterator(SaveFile().parent_path()))
        EXPECT_FALSE(AtomicFile::IsTemporaryOf(entry.path(), SaveFile())) << entry.path();
}

TEST_F(SaveManagerTest, AnUnwritableFolderStillStartsTheGame) {
    // The data folder lies under a plain file, so it can never be created.
    PutBytes(folder / "plain", {'x'});
    // Replaces the folder chosen in SetUp. TearDown still removes the original one, since the
    // member folder is unchanged.
    eng::Storage::SetDataFolder(folder / "plain" / "data");
    SaveManager::currentSave() = Progress();
    std::optional<GameData> loaded = SaveManager::LoadGame();
    ASSERT_TRUE(loaded);
    // The game goes on with the current record although it could not be stored. A missing file
    // keeps that record, while a damaged one gives the initial record.
    EXPECT_EQ(*loaded, Progress());
    EXPECT_TRUE(log.HasWarningContaining("Creating save file in "));
    EXPECT_TRUE(log.HasWarningContaining("Cannot write the save file "));
    EXPECT_TRUE(savedPaths.empty());
}

TEST_F(SaveManagerTest, BackgroundWritesLandWholeAndReportOnceWaitedFor) {
    SaveManager::SetBackgroundWrites(true);
    SaveManager::currentSave() = GameData{};
    // In the background, true means that the save was taken on, not that it has reached the disk.
    EXPECT_TRUE(SaveManager::SaveGame());
    SaveManager::currentSave() = Progress();
    EXPECT_TRUE(SaveManager::SaveGame());  // may replace the first while it waits
    // Called before waiting on purpose: the file may still be absent or hold the first record, and
    // the load must not return either of those.
    std::optional<GameData> loaded = SaveManager::LoadGame();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, Progress()) << "a load reads the newest record, written or on its way";
    SaveManager::WaitForWrites();
    EXPECT_EQ(FileBytes(SaveFile()), Reference("progress.GameSave.s")) << "the newest record is on disk";
    // The first record may never be written, yet its save is still reported.
    EXPECT_EQ(savedPaths, std::vector<std::string>(2, SaveFile().string())) << "one event a save, at once";
    EXPECT_TRUE(log.Warnings().empty());
    for (auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(AtomicFile::IsTemporaryOf(entry.path(), SaveFile())) << entry.path();

    // A failure is a warning on the main thread once the write has finished.
    fs::remove(SaveFile());
    fs::create_directory(SaveFile());
    // The write is bound to fail, but that is not known yet, so the call still succeeds.
    EXPECT_TRUE(SaveManager::SaveGame());
    SaveManager::SetBackgroundWrites(false);  // waits and reports
    EXPECT_TRUE(log.HasWarningContaining("Cannot write the save file " + SaveFile().string()));
    EXPECT_TRUE(fs::is_directory(SaveFile()));
}

// A quit with nothing new to save does not wait for the disk; anything that touched the file since
// this copy read or wrote it gets the record written again, whole.
TEST_F(SaveManagerTest, ABackgroundSaveOfWhatTheFileHoldsIsNotWrittenAgain) {
    SaveManager::SetBackgroundWrites(true);
    SaveManager::currentSave() = Progress();
    PutBytes(SaveFile(), EncodeGameData(Progress()));
    ASSERT_TRUE(SaveManager::LoadGame());
    // Tells a rewrite from an untouched file. A replacement is written beside the old file and
    // then takes its name, and two files that exist together cannot share an inode number, so a
    // new number means a new write. A missing file gives 0.
    auto inode = [&] {
        struct stat st {};
        return ::stat(SaveFile().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto readInode = inode();
    // The current record was set to Progress above and the load found the same in the file, so
    // there is nothing to write.
    EXPECT_TRUE(SaveManager::SaveGame());
    SaveManager::WaitForWrites();
    EXPECT_EQ(inode(), readInode) << "the same record as read: the file is left as it is";

    SaveManager::currentSave().level = 8;
    EXPECT_TRUE(SaveManager::SaveGame());
    SaveManager::WaitForWrites();
    EXPECT_NE(inode(), readInode) << "a new record replaces the file";
    const auto writtenInode = inode();
    EXPECT_TRUE(SaveManager::SaveGame());
    SaveManager::WaitForWrites();
    EXPECT_EQ(inode(), writtenInode) << "the same record as written last";

    // Touched from outside (cut short here): the same record is written again.
    fs::resize_file(SaveFile(), 10);
    EXPECT_TRUE(SaveManager::SaveGame());
    SaveManager::WaitForWrites();
    GameData expected = Progress();
    expected.level = 8;
    EXPECT_EQ(FileBytes(SaveFile()), EncodeGameData(expected));
    fs::remove(SaveFile());
    EXPECT_TRUE(SaveManager::SaveGame());
    SaveManager::SetBackgroundWrites(false);
    EXPECT_EQ(FileBytes(SaveFile()), EncodeGameData(expected)) << "a removed file is written again";
    // The five are the unchanged record, the new level, that level again, the save after the cut
    // and the one after the removal.
    EXPECT_EQ(savedPaths.size(), 5u) << "every save is reported, written or not";
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(SaveManagerTest, ResetSaveRestoresTheInitialRecordWithoutWriting) {
    SaveManager::currentSave() = Progress();
    SaveManager::ResetSave();
    EXPECT_EQ(SaveManager::currentSave(), GameData{});
    // The reset stays in memory until the next SaveGame.
    EXPECT_FALSE(fs::exists(SaveFile()));
}

}  // namespace
}  // namespace Brantik

namespace Brantik {
namespace {

// A well-formed file whose values no game writes: each field out of its domain comes back at the
// nearest sound value with a warning naming it, every other field as the file holds it, and the next
// save writes the repaired record in the same layout.
TEST_F(SaveManagerTest, OutOfDomainValuesAreRepairedOneFieldAtATime) {
    struct Case {
        const char* field;
        std::function<void(GameData&)> damage;
        // States the expected result as a change to the same starting record, so a repair that
        // touched another field would show as a difference.
        std::function<void(GameData&)> repair;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const int lowest = std::numeric_limits<int>::min();
    // Level starts at 1 and the counts and the weapon id at 0. The percentage lies between 0 and
    // 1: infinities go to the nearer end, 1.5 becomes 1, and NaN, which has no nearer end, becomes
    // 0.
    const Case cases[] = {
        {"level", [](GameData& d) { d.level = 0; }, [](GameData& d) { d.level = 1; }},
        {"level", [&](GameData& d) { d.level = lowest; }, [](GameData& d) { d.level = 1; }},
        {"keyCount", [](GameData& d) { d.keyCount = -3; }, [](GameData& d) { d.keyCount = 0; }},
        {"currencyCount", [](GameData& d) { d.currencyCount = -1; },
         [](GameData& d) { d.currencyCount = 0; }},
        {"currentWeaponID", [](GameData& d) { d.currentWeaponID = -2; },
         [](GameData& d) { d.currentWeaponID = 0; }},
        {"currentRewardLoadingPercent",
         [](GameData& d) { d.currentRewardLoadingPercent = std::numeric_limits<float>::quiet_NaN(); },
         [](GameData& d) { d.currentRewardLoadingPercent = 0.0f; }},
        {"currentRewardLoadingPercent", [&](GameData& d) { d.currentRewardLoadingPercent = inf; },
         [](GameData& d) { d.currentRewardLoadingPercent = 1.0f; }},
        {"currentRewardLoadingPercent", [&](GameData& d) { d.currentRewardLoadingPercent = -inf; },
         [](GameData& d) { d.currentRewardLoadingPercent = 0.0f; }},
        {"currentRewardLoadingPercent", [](GameData& d) { d.currentRewardLoadingPercent = 1.5f; },
         [](GameData& d) { d.currentRewardLoadingPercent = 1.0f; }},
    };
    for (const Case& c : cases) {
        GameData damaged = Progress();
        c.damage(damaged);
        GameData expected = Progress();
        c.repair(expected);
        SCOPED_TRACE(c.field);
        const Bytes file = EncodeGameData(damaged);
        PutBytes(SaveFile(), file);
        log.Clear();
        std::optional<GameData> loaded = SaveManager::LoadGame();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, expected);
        // One damaged field must give one warning; a second would mean that a sound field was
        // reported too.
        ASSERT_EQ(log.Warnings().size(), 1u);
        // The text must begin with the path and the field name, so naming the field somewhere
        // later is not enough.
        EXPECT_EQ(
            log.Warnings()[0].rfind("The save file " + SaveFile().string() + ": " + c.field + " is ", 0), 0u)
            << log.Warnings()[0];
        EXPECT_EQ(FileBytes(SaveFile()), file) << "the file stays as it is until the next save";
        EXPECT_FALSE(fs::exists(BadFile()));

        // LoadGame does not set the current record, so without this line the save would write
        // something else than the repaired one.
        SaveManager::currentSave() = *loaded;
        ASSERT_TRUE(SaveManager::SaveGame());
        EXPECT_EQ(FileBytes(SaveFile()), EncodeGameData(expected));
    }
    // The largest level is sound: nothing to repair (the arithmetic on it saturates).
    GameData top = Progress();
    top.level = std::numeric_limits<int>::max();
    PutBytes(SaveFile(), EncodeGameData(top));
    log.Clear();
    // Compares the optional with a plain record; an empty optional equals no record, so this also
    // checks that the load succeeded.
    EXPECT_EQ(SaveManager::LoadGame(), top);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(SaveManagerTest, StaleTemporaryFilesOfInterruptedSavesAreCleared) {
    PutBytes(SaveFile(), Reference("progress.GameSave.s"));
    // The two names cover a temporary file with a random ending and one without.
    PutBytes(folder / "GameSave.s.tmp-x1y2z3", {1, 2, 3});
    PutBytes(folder / "GameSave.s.tmp", {1, 2, 3});
    EXPECT_EQ(SaveManager::LoadGame(), Progress());
    std::vector<std::string> left;
    for (auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    // Only one name may remain, so the unspecified order of the directory listing does not matter.
    // The save itself must survive the clearing.
    EXPECT_EQ(left, std::vector<std::string>{"GameSave.s"});
}

}  // namespace
}  // namespace Brantik

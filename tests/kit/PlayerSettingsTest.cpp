// The player's settings file: read as safely as the save, written whole, and never part of the save.

#include "kit/PlayerSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/SaveManager.h"
#include "platform/core/Log.h"
#include "tests/support/TempDataFolder.h"

namespace Brantik {
namespace {

namespace fs = std::filesystem;

// Checks how the settings file is read and written, using a real file in a temporary data folder.
// Tests put text in place with Write, load it through PlayerSettings, then compare the returned
// data, the files left on disk and the warnings caught by the log capture. The settings in memory
// are shared static state, so tests set them explicitly where an earlier value could hide a
// failure.
class PlayerSettingsTest : public ::testing::Test {
protected:
    eng::World world;
    // Takes the world in its constructor, so it must stay declared after it: members are
    // initialized in declaration order.
    test_support::TempDataFolder folder{world, "tarvo-settings"};
    eng::LogCapture log;

    void SetUp() override { eng::Log::SetEchoToStderr(false); }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next call reads it.
    void Write(const std::string& text) { std::ofstream(PlayerSettings::Path(), std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(PlayerSettings::Path());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(PlayerSettingsTest, NoFileMeansEverythingOnAndASetIsWrittenAndReadBack) {
    EXPECT_EQ(PlayerSettings::Load(), PlayerSettingsData{});
    EXPECT_FALSE(fs::exists(PlayerSettings::Path())) << "reading writes nothing";
    EXPECT_TRUE(log.Warnings().empty());

    int changes = 0;
    // Only the address matters: it identifies the listener for removal.
    int key = 0;
    PlayerSettings::Changed().Add(&key, [&] { ++changes; });
    EXPECT_TRUE(PlayerSettings::SetMusic(false));
    EXPECT_TRUE(PlayerSettings::SetFullscreen(true));
    // The listener refers to a local counter, so it must be gone before the test returns, and
    // before the Set below raises the count.
    PlayerSettings::Changed().RemoveKey(&key);
    EXPECT_EQ(changes, 2);
    // The keys come out in alphabetical order, and settings never touched are written too.
    EXPECT_EQ(Read(), "{\"fullscreen\":true,\"music\":false,\"sound\":true,\"vibration\":true}\n");

    PlayerSettings::Set({});  // in memory and on disk
    Write(R"({"sound": false, "music": true, "vibration": false, "fullscreen": true})");
    PlayerSettingsData expected{false, true, false, true};
    EXPECT_EQ(PlayerSettings::Load(), expected);
    EXPECT_FALSE(SaveManager::SavePath().filename() == PlayerSettings::Path().filename());
}

TEST_F(PlayerSettingsTest, ADamagedFileIsSetAsideAndTheDefaultsHold) {
    struct Case {
        const char* text;
        const char* problem;
    } cases[] = {{"{\"sound\": fal", "not JSON"}, {"[true, false]", "not a JSON object"}, {"", "not JSON"}};
    for (const Case& c : cases) {
        // Differs from the defaults, so a Load that merely kept the values in memory would fail
        // the comparison.
        PlayerSettings::Set({false, false, false, true});
        Write(c.text);
        // Drops the warnings of the previous case, so that exactly one can be expected.
        log.Clear();
        EXPECT_EQ(PlayerSettings::Load(), PlayerSettingsData{}) << c.text;
        EXPECT_FALSE(fs::exists(PlayerSettings::Path()));
        fs::path bad = PlayerSettings::Path();
        // Appends to the file name itself, giving "settings.json.bad"; the / operator would make a
        // path inside it.
        bad += ".bad";
        std::ifstream kept(bad);
        std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, c.text) << "the damaged file is kept as it was";
        ASSERT_EQ(log.Warnings().size(), 1u);
        EXPECT_NE(log.Warnings()[0].find("settings.json"), std::string::npos);
        EXPECT_NE(log.Warnings()[0].find(c.problem), std::string::npos) << log.Warnings()[0];
    }
    // Far too large to be settings: not read whole.
    Write(std::string(10000, ' ') + "{}");
    // Spaces followed by {} are valid JSON, so it is the size alone that gets this file refused.
    EXPECT_EQ(PlayerSettings::Load(), PlayerSettingsData{});
    EXPECT_TRUE(log.HasWarningContaining("larger than"));
}

TEST_F(PlayerSettingsTest, AWrongFieldIsRepairedAndTheRestKept) {
    Write(R"({"sound": "no", "music": false, "volume": 3})");
    // "sound" has the wrong type and falls back to its default, "music" is valid and kept, and the
    // unknown "volume" changes nothing.
    PlayerSettingsData expected;
    expected.music = false;
    EXPECT_EQ(PlayerSettings::Load(), expected);
    EXPECT_TRUE(log.HasWarningContaining("\"sound\" should be true or false"));
    EXPECT_TRUE(log.HasWarningContaining("unknown setting \"volume\""));
    EXPECT_TRUE(fs::exists(PlayerSettings::Path())) << "a well-formed file stays";
}

}  // namespace
}  // namespace Brantik

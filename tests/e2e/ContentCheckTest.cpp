// --check-content over the shipped content with one mistake put in: every mistake that would leave
// the game stuck or unwinnable fails the check with the file, the path inside it and what is wrong.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Breaks a private copy of the game's content in one way per test and expects the checker to name
// the fault. Each row of Mistakes() carries an edit and the text it must provoke; the fixture
// copies the content, and the test applies the edit, runs ContentLibrary::CheckAll in this process
// and searches the captured warnings. A last test runs the headless binary through the shell
// instead, for its exit code and error stream. The fixture also switches the log's echo to stderr
// off and on again, which is state shared by the whole process.
struct Mistake {
    const char* name;
    const char* file;  // below content/, edited as JSON; empty for none
    // Gets the parsed `file` to change in place, and the content root for mistakes that also need
    // something on disk.
    std::function<void(json&, const fs::path& root)> make;
    // A message is split into pieces where the part between them, such as an index or a count,
    // depends on the shipped content.
    std::vector<std::string> said;  // all in one warning
};

// googletest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const Mistake& m, std::ostream* out) {
    *out << m.name;
}

// Both indices are positions in the scene's arrays, and the expected messages spell out the same
// positions. Inserting or reordering objects or components in a scene means updating both.
json& Component(json& scene, int object, int component) {
    return scene["objects"][static_cast<size_t>(object)]["components"][static_cast<size_t>(component)];
}
// Game.json: 1 Loader (0 LevelGenerator), 4 Pools (0 PoolManager), 5 Weapons (0 WeaponManager).
json& Pool0(json& game) {
    return Component(game, 4, 0)["pools"][0];
}

const std::vector<Mistake>& Mistakes() {
    // Built on the first call, so the list is ready whenever googletest asks for the parameters,
    // whatever the order of static initialisation.
    static const std::vector<Mistake> mistakes = {
        {"PoolWithoutTemplate",
         "scenes/Game.json",
         [](json& j, auto&) { Pool0(j).erase("pooledTemplate"); },
         {"scenes/Game.json: /objects/4/components/0/pools/0/pooledTemplate: the pool has no template"}},
        {"PoolWithoutTag",
         "scenes/Game.json",
         [](json& j, auto&) { Pool0(j).erase("tag"); },
         {"scenes/Game.json: /objects/4/components/0/pools/0/tag: the pool has no tag"}},
        {"EmptyPool",
         "scenes/Game.json",
         [](json& j, auto&) { Pool0(j)["size"] = 0; },
         {"scenes/Game.json: /objects/4/components/0/pools/0/size: the pool size is 0"}},
        {"HugePool",
         "scenes/Game.json",
         [](json& j, auto&) { Pool0(j)["size"] = 1000000000; },
         {"scenes/Game.json: /objects/4/components/0/pools/0/size: the pool size 1000000000 is beyond"}},
        {"ForcedWeaponMissing",
         "scenes/Game.json",
         [](json& j, auto&) {
             // The flag is set along with the id, so the id is in force whatever the shipped scene
             // says.
             Component(j, 5, 0)["forceWeaponID"] = true;
             Component(j, 5, 0)["weaponIDToForce"] = 7;
         },
         {"scenes/Game.json: /objects/5/components/0/weaponIDToForce: the forced weapon id 7 names no "
          "weapon"}},
        {"NoFirstWeapon",
         "scenes/Game.json",
         [](json& j, auto&) { Component(j, 5, 0)["gameWeapons"].erase(0); },
         {"scenes/Game.json: /objects/5/components/0/gameWeapons: no weapon has id 0"}},
        {"NoWeapons",
         "scenes/Game.json",
         [](json& j, auto&) { Component(j, 5, 0)["gameWeapons"] = json::array(); },
         {"scenes/Game.json: /objects/5/components/0/gameWeapons: the weapon list is empty"}},
        {"NoScenes",
         "scenes.json",
         [](json& j, auto&) { j["scenes"] = json::array(); },
         {"scenes.json: /scenes: the scene list is empty"}},
        {"SceneThatIsAFolder",
         "scenes.json",
         [](json& j, const fs::path& root) {
             // The scene is listed and its path exists, but as a folder, so a check for mere
             // existence would let it through.
             j["scenes"].push_back("Extra");
             fs::create_directories(root / "scenes" / "Extra.json");
         },
         {"scenes.json: /scenes/", ": scenes/Extra.json is not a file"}},
        {"LevelCountBeyondTheList",
         "scenes.json",
         [](json& j, auto&) {
             // Needs SCN_Level_2 to be in the shipped list, since erase must be given an element
             // that was found. Game.json keeps its levelCount, which now reaches a scene that is
             // not listed.
             auto& list = j["scenes"];
             list.erase(std::find(list.begin(), list.end(), "SCN_Level_2"));
         },
         {"scenes/Game.json: /objects/1/components/0/levelCount: levelCount ",
          " names the level scene \"SCN_Level_2\", which scenes.json does not list"}},
        {"LoopBelowTheFirstLevel",
         "scenes/Game.json",
         [](json& j, auto&) { Component(j, 1, 0)["minLevelToLoop"] = 0; },
         {"scenes/Game.json: /objects/1/components/0/minLevelToLoop: minLevelToLoop 0 is outside"}},
        {"MainSceneNotListed",
         "scenes/Game.json",
         [](json& j, auto&) { Component(j, 0, 0)["gameScene"] = "Main"; },
         {"scenes/Game.json: /objects/0/components/0/gameScene: the main scene \"Main\""}},
        {"ClipListNamesNoRecipe",
         "templates/Characters/MainCharacter.json",
         [](json& j, auto&) { j["root"]["children"][2]["components"][1]["audioClips"].push_back("shot4"); },
         {"templates/Characters/MainCharacter.json: /root/children/2/components/1/audioClips/3: no sound "
          "recipe "
          "makes the clip \"shot4\""}},
        {"SourceNamesNoRecipe",
         "templates/Hazards/GlassPane.json",
         [](json& j, auto&) {
             // Finds the source by type, so its component index is not fixed and the expected path
             // is split around it.
             for (json& c : j["root"]["components"])
                 if (c["type"] == "AudioSource") c["clip"] = "glass_smash";
         },
         {"templates/Hazards/GlassPane.json: /root/components/",
          "/clip: no sound recipe makes the clip \"glass_smash\""}},
        {"PositionBeyondAFloat",
         "scenes/SCN_Level_1.json",
         [](json& j, auto&) {
             for (json& o : j["objects"])
                 if (o.contains("position")) {
                     // 1e39 fits a double, so the JSON parses, but is beyond a float's maximum of
                     // about 3.4e38. Index 1 is the height.
                     o["position"][1] = 1e39;
                     break;
                 }
         },
         {"scenes/SCN_Level_1.json: /objects/",
          "/position: at index 1: the number 1e+39 is too large for a 32-bit float"}},
        {"GroupPointInTheFloorsSpace",
         "scenes/SCN_Level_1.json",
         [](json& j, auto&) {
             // An enemy's end point written in the floor's coordinates, not the group's.
             for (json& o : j["objects"])
                 if (o.value("template", "") == "Level/EnemyGroup")
                     for (json& child : o["children"])
                         if (!child.contains("template") && child.contains("position")) {
                             // Adds the group's offset to a point that is already relative to the
                             // group. With the group at z = 40 and the point at 5 this writes 45,
                             // which an unrotated, unscaled group places at 85.
                             child["position"][2] =
                                 child["position"][2].get<double>() + o["position"][2].get<double>();
                             // Leaves both loops, so just one point is wrong.
                             return;
                         }
         },
         {"scenes/SCN_Level_1.json: Group", " m away, at z = ", "in the group's own space"}},
        {"IntegerBeyondItsField",
         "scenes/Game.json",
         [](json& j, auto&) { Component(j, 1, 0)["levelCount"] = 10000000000LL; },
         {"scenes/Game.json: /objects/1/components/0/levelCount: the number 10000000000 is outside "
          "-2147483648..2147483647"}},
    };
    return mistakes;
}

class ContentCheckTest : public ::testing::TestWithParam<Mistake> {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        // The process id and the mistake's name keep tests that run in parallel out of each
        // other's folders.
        folder =
            fs::temp_directory_path() / ("tarvo-check-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        root = folder / "content";
        // The edits go to this copy, so the source tree is never written.
        fs::copy(fs::path(TARVO_SOURCE_DIR) / "content", root, fs::copy_options::recursive);
    }
    // Runs after a failed expectation too, so neither the folder nor the silenced log is left
    // behind.
    void TearDown() override {
        fs::remove_all(folder);
        eng::Log::SetEchoToStderr(true);
    }

    fs::path folder;
    fs::path root;
};

TEST_P(ContentCheckTest, TheMistakeFailsTheCheckNamingFilePathAndWhat) {
    const Mistake& m = GetParam();
    {
        std::ifstream in(root / m.file);
        // The last argument lets the parser skip comments in the content files; the copy written
        // back has none.
        json j = json::parse(in, nullptr, true, true);
        m.make(j, root);
        // The stream is a temporary, closed at the end of this statement, so the edit is on disk
        // before the library reads it.
        std::ofstream(root / m.file) << j.dump(1);
    }
    // Set up before the library, so warnings given while it is being constructed are caught too.
    eng::LogCapture log;
    eng::ContentLibrary library(root);
    // Not an exact count, because one mistake can lead to more than one problem.
    EXPECT_GT(library.CheckAll(), 0);
    std::vector<std::string> warnings = log.Warnings();
    // All pieces must be in the same warning, since pieces spread over several would not show that
    // one message names file, path and fault. Their order is not checked.
    bool found = std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
        return std::all_of(m.said.begin(), m.said.end(),
                           [&](const std::string& s) { return w.find(s) != w.npos; });
    });
    EXPECT_TRUE(found) << ::testing::PrintToString(warnings);
}

INSTANTIATE_TEST_SUITE_P(Mistakes, ContentCheckTest, ::testing::ValuesIn(Mistakes()),
                         [](const ::testing::TestParamInfo<Mistake>& info) {
                             // googletest accepts only letters, digits and underscores here and
                             // wants each name once, so every Mistake::name must keep to that.
                             return std::string(info.param.name);
                         });

// The command itself: exit 1 and the message on the error stream; the shipped content passes.
TEST(ContentCheckCommandTest, ExitsOneOnAMistakeAndZeroOnTheShippedContent) {
    const fs::path folder = fs::temp_directory_path() / ("tarvo-check-command-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(TARVO_SOURCE_DIR) / "content", folder / "content", fs::copy_options::recursive);
    // Replaces the list with one that lacks SCN_Level_2, while Game.json still counts that level.
    std::ofstream(folder / "content" / "scenes.json") << R"({"scenes": ["Game", "UI", "SCN_Level_1"]})";
    // Returns the command's exit code, with its error stream left in `err`. The quotes keep paths
    // with spaces in one piece.
    auto check = [&](const fs::path& content) {
        std::string command = std::string(TARVO_HEADLESS_BINARY) + " --check-content --content '" +
                              content.string() + "' >/dev/null 2>'" + (folder / "err").string() + "'";
        int status = std::system(command.c_str());
        // std::system returns a wait status, not the code itself: an exit with 1 usually arrives
        // as 256. -1 stands for a shell that did not exit normally and matches neither expected
        // code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(check(folder / "content"), 1);
    // Read before the next check, whose redirection empties the file.
    std::ifstream in(folder / "err");
    std::string err{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(err.find("names the level scene \"SCN_Level_2\", which scenes.json does not list"),
              std::string::npos)
        << err;
    // Passing on the untouched content shows that the failure above comes from the edited list.
    EXPECT_EQ(check(fs::path(TARVO_SOURCE_DIR) / "content"), 0);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace Tarvo

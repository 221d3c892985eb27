// The include graph of the source tree points down the layers of layers.txt; a planted tree shows the
// check names each upward include with its file and line.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/tree/LayerCheck.h"

namespace {

using SourceTree::FindUpwardIncludes;
using SourceTree::LayerRules;
using SourceTree::ReadLayerRules;

const std::filesystem::path kSourceDir = TARVO_SOURCE_DIR;

// Reads the real rules of the tree, which the planted tree is checked against as well. The
// expectation is not fatal: a rules file that fails to read marks the test failed, but the rules
// read up to that point are still returned.
LayerRules Rules() {
    std::string error;
    LayerRules rules = ReadLayerRules(kSourceDir / "tests/tree/layers.txt", error);
    EXPECT_EQ(error, "");
    return rules;
}

TEST(LayerCheck, EveryIncludeOfTheTreePointsDown) {
    LayerRules rules = Rules();
    // ADD_FAILURE does not stop the test, so one run lists all the upward includes.
    for (const auto& upward : FindUpwardIncludes(kSourceDir, rules)) ADD_FAILURE() << Describe(upward);
}

// A module missing from the rules would fall under the rules of platform/ as a whole.
TEST(LayerCheck, EveryEngineModuleIsListed) {
    LayerRules rules = Rules();
    // Looks only at the direct subfolders of platform; deeper ones belong to the module that holds
    // them.
    for (const auto& entry : std::filesystem::directory_iterator(kSourceDir / "platform")) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(rules.allowed.count("platform/" + entry.path().filename().string()))
            << entry.path().filename() << " is not in tests/tree/layers.txt";
    }
}

TEST(LayerCheck, NamesEachUpwardIncludeOfAPlantedTree) {
    struct Expected {
        std::string file;
        int line;
        std::string include;
        std::string message;
    };
    // In the order the search returns them: by file path, then by line within a file. A new entry
    // has to be put in its sorted place, since the loop below compares by index.
    const std::vector<Expected> expected = {
        {"flow/screens/Hud.h", 2, "app/Main.h", "flow may not use app"},
        {"gameplay/combat/Enemy.cpp", 2, "platform/sdl/Window.h", "gameplay may not use platform/sdl"},
        {"gameplay/combat/Enemy.cpp", 3, "tests/Spy.h", "gameplay may not use tests"},
        {"gameplay/combat/Enemy.cpp", 4, "flow/screens/Hud.h", "gameplay may not use flow"},
        {"kit/ui/Panel.cpp", 4, "flow/Game.h", "kit may not use flow"},
        {"platform/core/Object.cpp", 3, "gameplay/combat/Enemy.h", "platform/core may not use gameplay"},
        {"platform/tween/Tween.cpp", 2, "platform/sdl/Window.h", "platform/tween may not use platform/sdl"},
    };
    const auto found = FindUpwardIncludes(kSourceDir / "tests/tree/fixture", Rules());
    // Fatal, because the loop indexes `found` by the positions of `expected`.
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].file + ":" + std::to_string(expected[i].line));
        EXPECT_EQ(found[i].file, expected[i].file);
        EXPECT_EQ(found[i].line, expected[i].line);
        EXPECT_EQ(found[i].include, expected[i].include);
        EXPECT_EQ(Describe(found[i]), expected[i].file + ":" + std::to_string(expected[i].line) +
                                          ": includes \"" + expected[i].include +
                                          "\": " + expected[i].message);
    }
}

TEST(LayerCheck, RulesThatNameAFolderAboveThemAreRefused) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "layer-rules";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        // Only the ending is compared, as the message starts with the path of the temporary
        // folder.
        const char* error;  // what the message ends with
    };
    const Case cases[] = {
        {"kit platform\nplatform\n", ":1: kit names platform, which is not listed above it"},
        {"platform\nkit platform\nkit\n", ":3: kit is listed twice"},
    };
    for (const Case& c : cases) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before it
        // is read, and opening it again replaces the previous case.
        std::ofstream(dir / "rules.txt") << c.text;
        std::string error;
        ReadLayerRules(dir / "rules.txt", error);
        EXPECT_TRUE(error.ends_with(c.error)) << error;
    }
}

TEST(LayerCheck, AFolderMayUseWhatItsLowerFoldersMayUse) {
    LayerRules rules = Rules();
    EXPECT_TRUE(rules.allowed.at("flow").count("platform/core"));
    EXPECT_TRUE(rules.allowed.at("app").count("platform/sdl"));
    EXPECT_FALSE(rules.allowed.at("flow").count("platform/sdl"));
    EXPECT_FALSE(rules.allowed.at("kit").count("gameplay"));
    EXPECT_EQ(SourceTree::FolderOf(rules, "kit/ui/Screen.h"), "kit");
    // The longest listed folder wins, however deep the file lies below it.
    EXPECT_EQ(SourceTree::FolderOf(rules, "platform/sdl/demo/RenderDemo.cpp"), "platform/sdl");
    // "platformer" starts with the eight letters of "platform", but the next character is 'e' and
    // not '/', so no folder holds it.
    EXPECT_EQ(SourceTree::FolderOf(rules, "platformer/X.h"), "");
}

}  // namespace

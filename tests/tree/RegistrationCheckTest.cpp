// Every type a library describes to the content loader is registered by the library's
// RegisterTypes(); a planted tree shows a forgotten one is named with its file and line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tree/RegistrationCheck.h"

namespace {

const std::filesystem::path kSourceDir = TARVO_SOURCE_DIR;

TEST(RegistrationCheck, EveryDescribedTypeOfTheLibrariesIsRegistered) {
    for (const auto& missing :
         SourceTree::FindUnregisteredTypes(kSourceDir, {"platform", "kit", "gameplay", "flow"}))
        ADD_FAILURE() << Describe(missing);
}

TEST(RegistrationCheck, NamesEachForgottenTypeOfAPlantedTree) {
    const std::vector<std::string> expected = {
        "gameplay/combat/Enemy.h:5: Enemy is described but no RegisterTypes.cpp is at or above its folder",
        "kit/ui/Panel.h:6: Panel is described but kit/RegisterTypes.cpp does not name it",
    };
    std::vector<std::string> found;
    for (const auto& missing :
         SourceTree::FindUnregisteredTypes(kSourceDir / "tests/tree/fixture", {"kit", "gameplay"}))
        found.push_back(Describe(missing));
    EXPECT_EQ(found, expected);
}

}  // namespace

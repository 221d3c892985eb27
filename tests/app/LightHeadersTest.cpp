// The game's headers stay light: they forward-declare the type builder (platform/core/TypeBuilderFwd.h)
// and leave the JSON library and the full type registry to the .cpp files, which keeps every game file
// that includes them quick to compile.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "FILE:LINE includes HEADER" for each heavy include of a header under `root`/`folder`.
std::vector<std::string> HeavyIncludes(const fs::path& root, const std::vector<std::string>& folders) {
    static const std::regex kHeavy(
        R"(^\s*#\s*include\s*[<"](nlohmann/json\.hpp|platform/core/TypeRegistry\.h)[>"])");
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            for (int number = 1; std::getline(in, line); ++number)
                if (std::regex_search(line, match, kHeavy))
                    found.push_back(fs::relative(entry.path(), root).generic_string() + ":" +
                                    std::to_string(number) + " includes " + match[1].str());
        }
    }
    return found;
}

TEST(LightHeadersTest, NoGameHeaderIncludesTheJsonLibraryOrTheTypeRegistry) {
    std::vector<std::string> heavy = HeavyIncludes(TARVO_SOURCE_DIR, {"kit", "gameplay", "flow"});
    std::string list;
    for (const std::string& h : heavy) list += "\n  " + h;
    EXPECT_TRUE(heavy.empty()) << "include platform/core/TypeBuilderFwd.h (and the light headers beside it) "
                                  "instead, and the heavy header in the .cpp:"
                               << list;
}

// The scan itself: a check that finds nothing must be finding nothing because nothing is there.
TEST(LightHeadersTest, TheScanNamesTheHeaderAndLine) {
    const fs::path root = fs::temp_directory_path() / "tarvo-light-headers-test";
    fs::remove_all(root);
    fs::create_directories(root / "kit" / "deep");
    struct Case {
        const char* line;
        bool heavy;
    };
    const Case cases[] = {
        {"#include <nlohmann/json.hpp>", true},
        {"#  include \"platform/core/TypeRegistry.h\"", true},
        {"#include <nlohmann/json_fwd.hpp>", false},
        {"#include \"platform/core/TypeBuilderFwd.h\"", false},
        {"// #include <nlohmann/json.hpp> in a comment", false},
    };
    {
        std::ofstream header(root / "kit" / "deep" / "Some.h");
        for (const Case& c : cases) header << c.line << "\n";
        std::ofstream source(root / "kit" / "Some.cpp");
        source << "#include <nlohmann/json.hpp>\n";  // .cpp files may
    }
    std::vector<std::string> heavy = HeavyIncludes(root, {"kit", "gameplay"});
    std::vector<std::string> expected;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        if (cases[i].heavy)
            expected.push_back("kit/deep/Some.h:" + std::to_string(i + 1) + " includes " +
                               (i == 0 ? "nlohmann/json.hpp" : "platform/core/TypeRegistry.h"));
    EXPECT_EQ(heavy, expected);
    fs::remove_all(root);
}

}  // namespace

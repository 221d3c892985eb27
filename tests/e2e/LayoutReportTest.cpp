// The layout report: the shipped screens fit at every size players meet, and a screen that does not
// is named with its element and the size.

#include "app/LayoutReport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

// Runs the layout report over a content folder and checks both its returned problem count and the
// text it prints, which is empty when everything fits. The shipped content goes through the
// function in-process and through the headless binary, whose exit status stands for the result.
// The fixture tests build a tiny content folder instead: Text makes the JSON for one label, Report
// writes it into a scene and runs the check, and the tests look for phrases in the output.
TEST(LayoutReport, EveryShippedScreenFitsAtEverySize) {
    std::ostringstream out;
    int problems = RunLayoutReport(std::string(TARVO_SOURCE_DIR) + "/content", out);
    EXPECT_EQ(problems, 0) << out.str();
    EXPECT_EQ(out.str(), "");
}

// Waits for a separate process and discards its output, so the exit status is all a caller learns.
int RunCommand(const std::string& contentFolder) {
    std::string command = std::string(TARVO_HEADLESS_BINARY) + " --layout-report --content " + contentFolder +
                          " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // Exit statuses run from 0 to 255, so -1 for a process ended by a signal can match neither the
    // 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LayoutReport, TheCommandExitsZeroOnTheShippedContent) {
    EXPECT_EQ(RunCommand(std::string(TARVO_SOURCE_DIR) + "/content"), 0);
}

class LayoutFixture : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("tarvo-layout-" + std::to_string(::getpid()));

    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        fs::create_directories(root / "scenes");
        std::ofstream(root / "scenes.json") << R"({"scenes": ["Game", "UI"]})";
    }
    void TearDown() override {
        fs::remove_all(root);
        eng::Log::SetEchoToStderr(true);
    }
    // One failure panel on a 1080-wide canvas holding `texts` (objects as content writes them).
    std::string Report(const std::string& texts, int* problems = nullptr) {
        // Each call replaces UI.json, so one test can try several layouts in turn. The temporary
        // stream closes at the end of this statement, so the file is complete before the report
        // reads it.
        std::ofstream(root / "scenes" / "UI.json") << R"({"objects": [{"name": "Canvas", "components": [
            {"type": "Canvas", "referenceWidth": 1080, "referenceHeight": 1920, "matchWidthOrHeight": 0},
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
          "children": [{"name": "Panel", "active": false, "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Screen_LevelFailed"}], "children": [)" +
                                                          texts + "]}]}]}";
        std::ostringstream out;
        int n = RunLayoutReport(root.string(), out);
        if (problems) *problems = n;
        return out.str();
    }
    // `fields` is pasted in after a comma as bare JSON members, so it must hold at least one and
    // carry no braces of its own.
    static std::string Text(const std::string& name, const std::string& fields, float y, float width = 600) {
        return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "sizeDelta": [)" +
               std::to_string(width) + R"(, 150], "anchoredPosition": [0, )" + std::to_string(y) +
               R"(]}, {"type": "Text", "fontSize": 100, )" + fields + "}]}";
    }
};

TEST_F(LayoutFixture, ATextTooLongForItsBoxIsNamedAtEachSizeUnlessItFitsItself) {
    int problems = 0;
    std::string out = Report(Text("TXT_message", R"("text": "A MESSAGE FAR TOO LONG")", 0), &problems);
    EXPECT_EQ(problems, 8) << out;  // its box and the screen, at four sizes
    for (const char* size : {"540x960", "1080x1920", "720x1600", "1024x768"})
        EXPECT_NE(
            out.find(std::string("Panel / TXT_message at ") + size + ": \"A MESSAGE FAR TOO LONG\" needs"),
            std::string::npos)
            << size << "\n"
            << out;
    EXPECT_NE(out.find("leaves the screen"), std::string::npos);
    // The command reads the UI.json left by the Report call above, so this must come before the
    // next one overwrites it. The status is 1, not the count of 8.
    EXPECT_EQ(RunCommand(root.string()), 1) << "the command fails when it printed";

    EXPECT_EQ(Report(Text("TXT_message", R"("text": "A MESSAGE FAR TOO LONG", "bestFit": true)", 0)), "");
    // The longest text the game may write there counts, not the authored one.
    out = Report(Text("TXT_count", R"("text": "0", "longestText": "99999999999")", 0));
    EXPECT_NE(out.find("\"99999999999\" needs"), std::string::npos) << out;
}

TEST_F(LayoutFixture, TextsShownTogetherMustNotOverlapButHiddenAlternativesMay) {
    std::string a = Text("TXT_a", R"("text": "ONE")", 0), b = Text("TXT_b", R"("text": "TWO")", 40);
    std::string out = Report(a + "," + b);
    EXPECT_NE(out.find("Panel / TXT_a at 540x960: overlaps TXT_b"), std::string::npos) << out;
    // Boxes are 150 high: 40 apart they share 110, while 200 apart they leave a gap of 50.
    EXPECT_EQ(Report(Text("TXT_a", R"("text": "ONE")", 0) + "," + Text("TXT_b", R"("text": "TWO")", 200)),
              "");

    // Two labels hidden as authored show one at a time.
    std::string hiddenA = R"({"name": "Hidden", "active": false, "children": [)" + a + "]}";
    std::string hiddenB = R"({"name": "Other", "active": false, "children": [)" + b + "]}";
    // The labels are still 40 apart, as in the overlapping case; only their separate inactive
    // parents differ.
    EXPECT_EQ(Report(hiddenA + "," + hiddenB), "");
}

}  // namespace
}  // namespace Tarvo

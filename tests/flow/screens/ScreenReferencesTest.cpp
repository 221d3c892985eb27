// What a screen needs from its content: the loader names each reference left out, once, with the file,
// the path inside it and the object; and a screen whose own invariants break stops a debug build where
// it happens instead of skipping the step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/UIManager_Tarvo.h"
#include "flow/screens/Screen_LevelFailed.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "tests/support/LoaderWarnings.h"

namespace Tarvo {
namespace {

class ScreenReferencesTest : public testsupport::LoaderWarningsTest {
protected:
    ScreenReferencesTest() {
        content.Write("layers.json", R"({"layers": ["Default", "UI"]})");
        // A failure screen as a template, its button left out.
        content.Write("templates/Failed.json", R"({"root": {"name": "Failed", "active": false, "components": [
            {"type": "Screen_LevelFailed", "TXT_loseMessage": "#message"}],
            "children": [{"name": "Message", "id": "message", "components": [{"type": "Text"}]}]}})");
        OpenLibrary();
    }
};

TEST_F(ScreenReferencesTest, EachReferenceAScreenCannotWorkWithoutIsNamedWithItsFileAndPath) {
    struct Case {
        const char* objects;
        std::vector<std::string> warnings;  // each the start of one warning, in order
    } cases[] = {
        {R"({"name": "Failed", "active": false, "components": [{"type": "Screen_LevelFailed"}]})",
         {"scenes/S0.json: /objects/0/components/0/BTN_tryAgain: Screen_LevelFailed needs \"BTN_tryAgain\" "
          "(on "
          "the object \"Failed\")",
          "scenes/S0.json: /objects/0/components/0/TXT_loseMessage: Screen_LevelFailed needs "
          "\"TXT_loseMessage\" (on the object \"Failed\")"}},
        // Deep in the canvas, beside the ones it has: only the missing one.
        {R"({"name": "Canvas", "children": [{"name": "Start", "active": false, "components": [
            {"type": "Screen_Start", "TXT_level": "#t", "TXT_currency": "#t"}],
            "children": [{"name": "Level", "id": "t", "components": [{"type": "Text"}]}]}]})",
         {"scenes/S1.json: /objects/0/children/0/components/0/txt_tapToStart: Screen_Start needs "
          "\"txt_tapToStart\" (on the object \"Canvas/Start\")"}},
        // In a template: the template's file and path, and where the copy sits in the scene.
        {R"({"name": "Canvas", "children": [{"template": "Failed"}]})",
         {"templates/Failed.json: /root/components/0/BTN_tryAgain: Screen_LevelFailed needs \"BTN_tryAgain\" "
          "(on the object \"Canvas/Failed\")"}},
        // The copy's user may fill it in.
        {R"({"name": "Canvas", "children": [{"template": "Failed", "overrides": [
            {"type": "Screen_LevelFailed", "fields": {"BTN_tryAgain": "#retry"}}]}, {"name": "Retry", "id": "retry", "components": [{"type": "UIButton"}]}]})",
         {}},
        // A manager of screens needs its pause menu as much as a screen needs its button.
        {R"({"name": "UIManager", "active": false, "components": [{"type": "UIManager_Tarvo"}]})",
         {"scenes/S4.json: /objects/0/components/0/pauseMenu: UIManager_Tarvo needs \"pauseMenu\" (on the "
          "object \"UIManager\")"}},
    };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].objects);
        std::vector<std::string> warnings = LoadWarnings("S" + std::to_string(i), cases[i].objects);
        ASSERT_EQ(warnings.size(), cases[i].warnings.size());
        for (size_t w = 0; w < warnings.size(); ++w)
            EXPECT_NE(warnings[w].find(cases[i].warnings[w]), std::string::npos) << warnings[w];
    }
}

#ifndef NDEBUG
// A screen is only ever shown beside the UI manager it reports to; one clicked without it is a
// programmer's mistake, not content to skip.
TEST_F(ScreenReferencesTest, AScreenReportingWithNoUIManagerStopsADebugBuild) {
    eng::Object& panel = world.CreateObject("Failed");
    panel.SetActive(false);
    auto* failed = panel.AddComponent<Brantik::Screen_LevelFailed>();
    failed->BTN_tryAgain = world.CreateObject("Retry", &panel).AddComponent<Brantik::UIButton>();
    failed->TXT_loseMessage = world.CreateObject("Message", &panel).AddComponent<eng::Text>();
    panel.SetActive(true);
    EXPECT_DEATH(failed->BTN_tryAgain->OnClick.Invoke(), "a screen runs beside the UI manager of its scene");
}
#endif

}  // namespace
}  // namespace Tarvo

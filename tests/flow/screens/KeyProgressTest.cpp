// The key-progress screen from the shipped panel: the row as the saved key count leaves it, the big
// key's flight into the step just earned, the title that leaves unless the row is full, and the
// hand-over to the reward-loading or the chest-room entry screen.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "flow/UIManager_Tarvo.h"
#include "flow/screens/Screen_LevelCompleted.h"
#include "kit/SaveManager.h"
#include "kit/ui/UICanvasPoints.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/canvas/UIAnimation.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Tarvo {
namespace {

using Brantik::SaveManager;
using Brantik::Screen_LevelCompleted;
using eng::Object;

class KeyProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        Fresh();
    }
    // A new world with an empty canvas.
    void Fresh() {
        world.reset();
        world = std::make_unique<eng::World>();
        world->SetContent(&content);
        canvas = &world->CreateObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::RectTransform>()->Stretch();
    }
    void TearDown() override {
        world.reset();
        eng::Log::SetEchoToStderr(true);
    }

    // The shipped panel under the canvas, forced as the first screen the way the game reaches it.
    void Build(int keyCount, int level = 2) {
        SaveManager::currentSave().keyCount = keyCount;
        SaveManager::currentSave().level = level;
        SaveManager::currentSave().currencyCount = 340;
        Object* panel = content.Instantiate(*world, "UI/KeyProgress", canvas);
        ASSERT_NE(panel, nullptr);
        screen = panel->GetComponent<Screen_LevelCompleted>();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->keySteps.size(), 4u);
        rewardLoading = Plain("RewardLoading");
        chestRoomEntry = Plain("ChestRoomEntry");

        Object& managerObject = world->CreateObject("UIManager");
        managerObject.SetActive(false);
        manager = managerObject.AddComponent<UIManager_Tarvo>();
        manager->screens.rewardLoading = rewardLoading;
        manager->screens.levelCompletedChestRoom = chestRoomEntry;
        manager->d_forceScreen = true;
        manager->screenToDebug = screen;
        managerObject.SetActive(true);
        Frame();
    }
    Brantik::Screen* Plain(const char* name) {
        Object& o = world->CreateObject(name, canvas);
        o.SetActive(false);
        o.AddComponent<eng::RectTransform>()->Stretch();
        return o.AddComponent<Brantik::Screen>();
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->Frame(1 / 60.0f);
    }
    void Seconds(float s) { Frame(static_cast<int>(std::lround(s * 60))); }
    // Frames until the screen's Outro has begun; false if it never does.
    bool UntilOutro(float limit = 3) {
        for (int i = 0; i < limit * 60; ++i) {
            if (screen->uiAnimator->IsPlaying() &&
                screen->uiAnimator->Current() == eng::UIAnimationKind::Outro)
                return true;
            Frame();
        }
        return false;
    }
    static bool Active(const eng::Component* c) { return c && c->GetObject().ActiveInHierarchy(); }
    static bool Shown(const Brantik::Screen* s) { return s->GetObject().ActiveInHierarchy(); }
    // What a step shows: 'E' earned, 'R' ready for the next key, '-' empty.
    std::string Row() const {
        std::string row;
        for (const Brantik::UIKeyStep& step : screen->keySteps) {
            EXPECT_TRUE(Active(step.IMG_keyDisabled));
            row += Active(step.IMG_keyValidate) ? 'E' : Active(step.IMG_keyReady) ? 'R' : '-';
        }
        return row;
    }
    std::string Links() const {
        std::string links;
        for (const Brantik::UIKeyStep& step : screen->keySteps) {
            if (!step.IMG_link) continue;
            eng::Color c = step.IMG_link->GetObject().GetComponent<eng::Image>()->GetColor();
            links += c.r == step.enabledColor.r && c.g == step.enabledColor.g ? 'E' : '-';
        }
        return links;
    }
    float TitleAlpha() const { return screen->TXT_win->Alpha(); }

    eng::LogCapture log;
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    std::unique_ptr<eng::World> world;
    Object* canvas = nullptr;
    Screen_LevelCompleted* screen = nullptr;
    Brantik::Screen* rewardLoading = nullptr;
    Brantik::Screen* chestRoomEntry = nullptr;
    UIManager_Tarvo* manager = nullptr;
};

struct KeyCountCase {
    int saved;
    const char* rowShown;  // at Display
    bool bigKeyShown;
    const char* rowEarned;  // once the Outro has begun
    const char* linksEarned;
    bool titleLeaves;
    bool toChestRoom;
};

TEST_F(KeyProgressTest, TheRowTheFlightAndTheHandOverFollowTheSavedKeyCount) {
    const KeyCountCase cases[] = {
        {1, "R---", true, "ER--", "---", true, false},
        {2, "ER--", true, "EER-", "E--", true, false},
        // The last step never gets the ready marker for the key after it.
        {3, "EER-", true, "EEE-", "EE-", true, false},
        // A full row: the step is earned as soon as the Intro ends and the title stays.
        {4, "EEER", false, "EEEE", "EEE", false, true},
        // No key yet: nothing to earn, straight on.
        {0, "----", false, "----", "---", true, false},
        // More keys than the row holds shows it full.
        {6, "EEER", false, "EEEE", "EEE", false, true},
    };
    for (const KeyCountCase& c : cases) {
        SCOPED_TRACE("saved key count " + std::to_string(c.saved));
        Fresh();
        Build(c.saved);
        ASSERT_TRUE(Shown(screen));
        EXPECT_EQ(Row(), c.rowShown);
        EXPECT_EQ(Active(screen->bigKey), c.bigKeyShown);
        EXPECT_EQ(Active(screen->keyBGShine), c.bigKeyShown);

        ASSERT_TRUE(UntilOutro());
        EXPECT_EQ(Row(), c.rowEarned);
        EXPECT_EQ(Links(), c.linksEarned);
        EXPECT_FALSE(Active(screen->bigKey));
        EXPECT_EQ(TitleAlpha(), 1.0f);

        Seconds(2);
        EXPECT_EQ(TitleAlpha() == 0.0f, c.titleLeaves);
        EXPECT_EQ(Shown(chestRoomEntry), c.toChestRoom);
        EXPECT_EQ(Shown(rewardLoading), !c.toChestRoom);
        EXPECT_FALSE(Shown(screen));
    }
}

TEST_F(KeyProgressTest, TheBigKeyLandsOnTheReadyMarkerAndTheTitleLeavesOneSecondAfterThePop) {
    Build(2, 8);
    EXPECT_EQ(screen->TXT_level->GetText(), "LEVEL 7");
    EXPECT_EQ(screen->TXT_currency->GetText(), "340");
    EXPECT_EQ(screen->CurrentKeyStep(), 1);
    EXPECT_EQ(screen->NextKeyStep(), 2);

    ASSERT_TRUE(UntilOutro());
    // The key flew across the canvas to the marker of step 2 (not to its object's position).
    eng::UiPoint key, marker;
    ASSERT_TRUE(Brantik::UICanvasPoints::ScreenPivot(screen->bigKey->GetObject(), key));
    ASSERT_TRUE(Brantik::UICanvasPoints::ScreenPivot(screen->keySteps[1].IMG_keyReady->GetObject(), marker));
    EXPECT_NEAR(key.x, marker.x, 1.0f);
    EXPECT_NEAR(key.y, marker.y, 1.0f);
    EXPECT_EQ(screen->keySteps[1].IMG_keyValidate->GetObject().LocalScale().x, 1.0f);

    Seconds(0.95f);
    EXPECT_EQ(TitleAlpha(), 1.0f) << "the title waits a second after the pop";
    EXPECT_EQ(screen->IMG_win_bg->GetObject().LocalScale().x, 1.0f);
    Seconds(0.4f);
    EXPECT_EQ(TitleAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(screen->IMG_win_bg->GetObject().LocalScale().x, 0.2f);
    EXPECT_FLOAT_EQ(screen->TXT_level->GetObject().LocalScale().x, 0.2f);
}

TEST_F(KeyProgressTest, ShowingAgainInTheMiddleOfTheFlightStartsOverWithoutTheOldKey) {
    Build(2);
    Seconds(0.8f);  // the Intro has ended, the key is on its way
    ASSERT_TRUE(Active(screen->bigKey));
    screen->Hide();
    SaveManager::currentSave().keyCount = 1;
    screen->Display();
    EXPECT_EQ(Row(), "R---");
    EXPECT_EQ(screen->bigKey->GetObject().LocalScale().x, 1.0f);

    Seconds(0.5f);
    EXPECT_EQ(Row(), "R---") << "the old flight must not earn step 2 on the new showing";
    ASSERT_TRUE(UntilOutro());
    EXPECT_EQ(Row(), "ER--");
    Seconds(2);
    EXPECT_TRUE(Shown(rewardLoading));
}

}  // namespace
}  // namespace Tarvo

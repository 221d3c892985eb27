// The screens over a small canvas built in code: the start screen's tap and hand-over to the in-game
// display, the failure screen's message, the completion hand-over, the kill labels and score on
// real and game time, the button's press, and the pop, bump and count-up helpers.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow/UIManager_Tarvo.h"
#include "flow/screens/Screen_HUD.h"
#include "flow/screens/Screen_LevelFailed.h"
#include "flow/screens/Screen_SimpleLevelCompleted.h"
#include "flow/screens/Screen_Start.h"
#include "gameplay/combat/Enemy.h"
#include "kit/GameManager.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIButton.h"
#include "kit/ui/UIUtils.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/canvas/UIAnimation.h"
#include "platform/core/EventStream.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"
#include "tests/flow/screens/UiTestEnvironment.h"

namespace Tarvo {
namespace {

using Brantik::SaveManager;
using eng::Object;

// Records what the screens ask of the game instead of starting or reloading anything.
class SpyGameManager : public Brantik::GameManager {
public:
    // The overrides only count and leave the base class uncalled, so a tap or a continue press can
    // be checked by number while no level starts or loads.
    int starts = 0, nextLevels = 0;
    void UIManager_NotifyClickStartGame() override { ++starts; }
    void UIManager_NotifyClickNextLevel() override { ++nextLevels; }
    static void Describe(eng::TypeBuilder<SpyGameManager>&) {}
};

// A plain screen that counts its enable hooks.
class CountingScreen : public Brantik::Screen {
public:
    int enables = 0;
    // The base hook runs first, so the screen does its normal enabling before the count goes up. A
    // test can then tell a screen that is merely visible from one whose hooks ran again.
    void OnEnable() override {
        Screen::OnEnable();
        ++enables;
    }
    static void Describe(eng::TypeBuilder<CountingScreen>&) {}
};

// Each test gets a fresh fixture. A test calls Build to create the screens, then drives them
// through Frame, Tap or direct calls on the manager, and reads the results back from the
// components.
class ScreenFlowTest : public ::testing::Test {
protected:
    // Both test types are registered before Build adds them as components.
    void SetUp() override {
        eng::TypeRegistry::RegisterComponent<SpyGameManager>("ScreenFlowTestSpyGameManager");
        eng::TypeRegistry::RegisterComponent<CountingScreen>("ScreenFlowTestCountingScreen");
        canvas.AddComponent<eng::Canvas>();
    }

    // An inactive panel under the canvas, so its settings are in place before its hooks run.
    Object& Panel(const char* name) {
        Object& o = world.CreateObject(name, &canvas);
        o.SetActive(false);
        o.AddComponent<eng::RectTransform>()->Stretch();
        return o;
    }
    eng::Text* TextUnder(Object& parent, const char* name) {
        Object& o = world.CreateObject(name, &parent);
        o.AddComponent<eng::RectTransform>();
        return o.AddComponent<eng::Text>();
    }
    // The position is an offset from the centre of the canvas, with y going up. The centre is at
    // pointer position (540, 960), so a button at {0, -400} is pressed at (540, 560).
    Brantik::UIButton* ButtonUnder(Object& parent, const char* name, eng::UiPoint position) {
        Object& o = world.CreateObject(name, &parent);
        auto* rt = o.AddComponent<eng::RectTransform>();
        rt->sizeDelta = {300, 150};
        rt->anchoredPosition = position;
        o.AddComponent<eng::Image>();
        return o.AddComponent<Brantik::UIButton>();
    }

    // The game's screens as the scene wires them; the manager and the game's manager come last,
    // as with the scene's first frame.
    void Build(int outroSeconds = 0) {
        // With outroSeconds at 0 the Outro has no steps and the hand-over follows the tap within a
        // few frames. A positive value adds a single scale step of that length, which gives a test
        // time to look at the start screen while it leaves.
        Object& start = Panel("Start");
        auto* anim = start.AddComponent<eng::UIAnimation>();
        if (outroSeconds > 0)
            anim->outro.steps.push_back({eng::UIStepKind::Scale, nullptr, {}, {0}, float(outroSeconds), 0});
        startScreen = start.AddComponent<Brantik::Screen_Start>();
        startScreen->uiAnimator = anim;
        startScreen->TXT_level = TextUnder(start, "Level");
        startScreen->TXT_currency = TextUnder(start, "Currency");
        startScreen->txt_tapToStart = TextUnder(start, "TapToStart");

        Object& hudPanel = Panel("HUD");
        hud = hudPanel.AddComponent<Brantik::Screen_HUD>();
        hud->TXT_score = TextUnder(hudPanel, "Score");
        hud->TXT_currency = TextUnder(hudPanel, "Currency");
        // The group sits on the currency text's own object, so fading it fades the coins and
        // leaves the score alone.
        hud->currencyGroup = hud->TXT_currency->GetObject().AddComponent<eng::CanvasGroup>();
        hud->BTN_pause = ButtonUnder(hudPanel, "Pause", {-400, 850});
        // The table holds the addresses of the display's own fields, so the loop below creates
        // each label and stores it straight into the matching field, in the same order as the
        // texts.
        eng::RectTransform** labels[] = {&hud->RT_doubleKill, &hud->RT_tripleKill, &hud->RT_multiKill};
        const char* texts[] = {"DOUBLE", "TRIPLE", "MULTI"};
        for (int i = 0; i < 3; ++i) {
            Object& o = world.CreateObject("Kill", &hudPanel);
            // Labels start switched off, so an active label later in a test means that a kill
            // turned it on.
            o.SetActive(false);
            *labels[i] = o.AddComponent<eng::RectTransform>();
            o.AddComponent<eng::Text>()->SetText(texts[i]);
        }

        Object& failedPanel = Panel("Failed");
        failed = failedPanel.AddComponent<Brantik::Screen_LevelFailed>();
        failed->TXT_loseMessage = TextUnder(failedPanel, "Message");
        failed->BTN_tryAgain = ButtonUnder(failedPanel, "TryAgain", {0, -400});

        Object& simplePanel = Panel("Simple");
        simple = simplePanel.AddComponent<Brantik::Screen_SimpleLevelCompleted>();
        simple->txt_level = TextUnder(simplePanel, "Level");
        simple->txt_levelCurrency = TextUnder(simplePanel, "Won");
        simple->txt_totalCurrency = TextUnder(simplePanel, "Total");
        simple->btn_continue = ButtonUnder(simplePanel, "Continue", {0, -400});

        // The counting screen takes the reward screen's place, which lets a test see how often it
        // was enabled.
        reward = Panel("Reward").AddComponent<CountingScreen>();

        Object& managerObject = world.CreateObject("UIManager");
        // The manager stays inactive until its screen fields are filled. Activated earlier, its
        // hooks would run against empty fields.
        managerObject.SetActive(false);
        manager = managerObject.AddComponent<UIManager_Tarvo>();
        manager->screens.startScreen = startScreen;
        manager->screens.screen_hud = hud;
        manager->screens.levelFailed = failed;
        manager->screens.simpleLevelCompleted = simple;
        manager->screens.rewardLoading = reward;
        managerObject.SetActive(true);
        game = world.CreateObject("GameManager").AddComponent<SpyGameManager>();
    }
    // Input fed before the call is seen by the first world frame; BeginFrame then opens a new
    // input frame, so a press or lift is not fresh again in the next one. Sixty frames make one
    // second.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Frame(1 / 60.0f);
            eng::Input::BeginFrame();
        }
    }
    // The press and the lift fall in separate frames, so one Tap costs two frames. The point (540,
    // 300) lies clear of the buttons that Build places, so it counts as a tap on the screen
    // itself.
    void Tap() {
        eng::Input::FeedPointerDown(540, 300);
        Frame();
        eng::Input::FeedPointerUp();
        Frame();
    }
    // This asks about the whole parent chain, so a screen under an inactive parent counts as not
    // shown.
    static bool Shown(const Brantik::Screen* s) { return s->GetObject().ActiveInHierarchy(); }
    static float Scale(const eng::Component* c) { return c->GetObject().LocalScale().x; }

    ui_test::UiTestEnvironment environment;
    eng::LogCapture log;
    eng::World world;
    // A reference to an object created in the world, so world has to be declared above it: members
    // are initialised in declaration order.
    Object& canvas = world.CreateObject("Canvas");
    // These pointers stay null until Build runs. The key row test does without Build and makes its
    // own manager.
    Brantik::Screen_Start* startScreen = nullptr;
    Brantik::Screen_HUD* hud = nullptr;
    Brantik::Screen_LevelFailed* failed = nullptr;
    Brantik::Screen_SimpleLevelCompleted* simple = nullptr;
    CountingScreen* reward = nullptr;
    UIManager_Tarvo* manager = nullptr;
    SpyGameManager* game = nullptr;
};

TEST_F(ScreenFlowTest, TheFirstTapStartsTheGameOnceAndTheOutroHandsOverToTheInGameDisplay) {
    SaveManager::currentSave().level = 5;
    SaveManager::currentSave().currencyCount = 1250;
    Build(1);
    Frame();
    ASSERT_TRUE(Shown(startScreen));
    EXPECT_FALSE(Shown(hud) || Shown(failed) || Shown(simple) || Shown(reward));
    EXPECT_EQ(startScreen->TXT_level->GetText(), "FLOOR 5");
    EXPECT_EQ(startScreen->TXT_currency->GetText(), "1250");

    // A second tap while the Outro plays is not a second start.
    Tap();
    // The two taps and the wait add up to 2 + 20 + 2 = 24 frames, or 0.4 s, so the checks below
    // fall well inside the one-second Outro.
    Frame(20);
    Tap();
    EXPECT_EQ(game->starts, 1);
    EXPECT_TRUE(Shown(startScreen)) << "the start screen stays while its Outro plays";
    EXPECT_FALSE(Shown(hud));
    // This brings the total to 69 frames since the first tap, about 1.15 s, just past the end of
    // the Outro.
    Frame(45);
    EXPECT_TRUE(Shown(hud));
    EXPECT_FALSE(Shown(startScreen));
    EXPECT_EQ(game->starts, 1);

    // Shown again, the start screen takes one new tap.
    manager->InitUI();
    EXPECT_TRUE(Shown(hud)) << "the in-game display is not a registered screen";
    Tap();
    EXPECT_EQ(game->starts, 2);
}

TEST_F(ScreenFlowTest, AFailureShowsItsMessageOverTheDisplayAndFadesTheScore) {
    Build();
    Frame();
    Tap();
    Frame();
    ASSERT_TRUE(Shown(hud));

    manager->GameManager_NotifyLevelFailed("TOO SLOW");
    EXPECT_TRUE(Shown(failed));
    EXPECT_TRUE(Shown(hud));
    EXPECT_EQ(failed->TXT_loseMessage->GetText(), "TOO SLOW");
    // 20 frames are about 0.33 s, enough for the score to fade out completely at normal speed.
    Frame(20);
    EXPECT_FLOAT_EQ(hud->TXT_score->Alpha(), 0.0f);

    // The message is set while the screen is hidden, and the next Display must show the new text
    // instead of the earlier one.
    failed->Hide();
    failed->SetCurrentLoseMessage("YOU LOSE");
    failed->Display();
    EXPECT_EQ(failed->TXT_loseMessage->GetText(), "YOU LOSE");
}

TEST_F(ScreenFlowTest, TheFailureScreenShowsYouLoseUnlessToldOtherwise) {
    Build();
    Frame();
    // Display is called directly, with no message set, so the default text is what appears.
    failed->Display();
    EXPECT_EQ(failed->TXT_loseMessage->GetText(), "YOU LOSE");
}

TEST_F(ScreenFlowTest, AWonLevelHandsItsScoreToTheRewardScreenAndContinueGoesOn) {
    // The save already holds the next level, 6, so the completion screen must show 6 - 1 = 5.
    SaveManager::currentSave().level = 6;
    SaveManager::currentSave().currencyCount = 900;
    Build();
    Frame();
    manager->GameManager_NotifyLevelComplete(1250);
    EXPECT_EQ(manager->LastLevelScore(), 1250);
    EXPECT_TRUE(Shown(reward));
    EXPECT_FALSE(Shown(simple) || Shown(startScreen));

    // The simple completion screen names the floor just completed: the save has moved on.
    manager->SetLevelCurrencyWon(40);
    simple->Display();
    EXPECT_EQ(simple->txt_level->GetText(), "FLOOR 5");
    EXPECT_EQ(simple->txt_levelCurrency->GetText(), "40");
    EXPECT_EQ(simple->txt_totalCurrency->GetText(), "900");
    // Pressed on the button, lifted far away: still a click.
    eng::Input::FeedPointerDown(540, 560);
    Frame();
    eng::Input::FeedPointerMove(50, 1800);
    eng::Input::FeedPointerUp();
    Frame();
    EXPECT_EQ(game->nextLevels, 1);
}

TEST_F(ScreenFlowTest, ShowingTheShownScreenAgainRunsItsHooksAgain) {
    Build();
    Frame();
    manager->GameManager_NotifyLevelComplete(0);
    ASSERT_EQ(reward->enables, 1);
    // The reward screen is already active here, yet its enable hook must run once more, taking the
    // count from 1 to 2.
    manager->GameManager_NotifyLevelComplete(0);
    EXPECT_EQ(reward->enables, 2);
    EXPECT_TRUE(Shown(reward));
}

TEST_F(ScreenFlowTest, InitUIClearsAFullKeyRowWithoutSaving) {
    struct Case {
        int saved, expected;
    };
    // The row counts as full from 4 keys up: 4 and 5 become 0, while 3 and 0 are left as they are.
    for (Case c : {Case{4, 0}, Case{5, 0}, Case{3, 3}, Case{0, 0}}) {
        SaveManager::currentSave().keyCount = c.saved;
        // This manager has no world and no screens. InitUI must still get through, logging a
        // warning for the missing start screen.
        UIManager_Tarvo lone;
        lone.InitUI();
        EXPECT_EQ(SaveManager::currentSave().keyCount, c.expected) << "saved " << c.saved;
    }
    EXPECT_TRUE(log.HasWarningContaining("no screen startScreen"));
}

TEST_F(ScreenFlowTest, ButtonShrinksWhilePressedAndClicksOnTheLift) {
    Build();
    Frame();
    manager->GameManager_NotifyLevelFailed("YOU LOSE");
    Brantik::UIButton* button = failed->BTN_tryAgain;
    int clicks = 0;
    button->OnClick.Add(this, [&clicks] { ++clicks; });
    eng::Input::FeedPointerDown(540, 560);
    // Ten frames, about 0.17 s, let the shrink finish. The button is still held, so no click has
    // been counted yet.
    Frame(10);
    EXPECT_NEAR(Scale(button), Brantik::UIButton::PRESSED_SCALE, 1e-4f);
    EXPECT_EQ(clicks, 0);
    // The pointer leaves the button before the lift, and the click still counts because the press
    // began on it.
    eng::Input::FeedPointerMove(1000, 1900);
    eng::Input::FeedPointerUp();
    Frame(10);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(Scale(button), 1.0f, 1e-4f);

    // With scaleParent the parent takes the press.
    Object& row = world.CreateObject("Row", &canvas);
    row.AddComponent<eng::RectTransform>()->Stretch();
    Object& child = world.CreateObject("Child", &row);
    // The child is inactive while scaleParent is set, so the button's hooks find the setting in
    // place.
    child.SetActive(false);
    child.AddComponent<eng::RectTransform>()->sizeDelta = {300, 300};
    child.AddComponent<eng::Image>();
    child.AddComponent<Brantik::UIButton>()->scaleParent = true;
    failed->Hide();
    child.SetActive(true);
    Frame();
    eng::Input::FeedPointerDown(540, 960);
    Frame(10);
    EXPECT_NEAR(row.LocalScale().x, Brantik::UIButton::PRESSED_SCALE, 1e-4f);
    // The child's own scale stays at 1. It looks smaller only because it sits under the shrunken
    // row.
    EXPECT_NEAR(child.LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(ScreenFlowTest, KillLabelsFollowTheChainAndShrinkTheOnesStillShowing) {
    Build();
    Frame();
    // Calling the hand-over directly brings up the in-game display without a tap or an Outro.
    manager->ScreenStart_NotifyOutroEnd();
    eng::Object& dbl = hud->RT_doubleKill->GetObject();
    eng::Object& tri = hud->RT_tripleKill->GetObject();
    eng::Object& multi = hud->RT_multiKill->GetObject();
    EXPECT_FLOAT_EQ(dbl.LocalScale().x, 0.0f) << "labels wait at zero scale";

    struct Step {
        int killNumber;
        bool dbl, tri, multi;
    };
    // 1 and 0 show nothing; 7 is a multi kill.
    for (Step s : {Step{2, true, false, false}, Step{3, true, true, false}, Step{4, true, true, true}}) {
        manager->DisplayKillFeedbacks(s.killNumber);
        Frame(3);
        EXPECT_EQ(dbl.ActiveSelf(), s.dbl) << s.killNumber;
        EXPECT_EQ(tri.ActiveSelf(), s.tri) << s.killNumber;
        EXPECT_EQ(multi.ActiveSelf(), s.multi) << s.killNumber;
    }
    // The double label is now 18 frames old, 0.3 s, which is short of its normal half second. Its
    // near-zero scale therefore comes from the later kills, while the multi label, 12 frames old,
    // has almost fully grown.
    Frame(9);
    EXPECT_LT(dbl.LocalScale().x, 0.05f) << "the newest label shrinks the older ones";
    EXPECT_GT(multi.LocalScale().x, 0.9f);
    Frame(60);
    EXPECT_FALSE(dbl.ActiveSelf() || tri.ActiveSelf() || multi.ActiveSelf());

    for (int none : {0, 1}) {
        manager->DisplayKillFeedbacks(none);
        Frame();
        EXPECT_FALSE(dbl.ActiveSelf() || tri.ActiveSelf() || multi.ActiveSelf()) << none;
    }
    manager->DisplayKillFeedbacks(7);
    Frame();
    EXPECT_TRUE(multi.ActiveSelf());
}

TEST_F(ScreenFlowTest, AChainOfEnemyKillsShowsItsLabelAndTellsTheEventStream) {
    // Each line sent to the event stream is parsed as it arrives, so the checks read fields
    // instead of comparing raw text.
    std::vector<nlohmann::json> events;
    eng::EventStream::SetWriter(
        [&](std::string_view line) { events.push_back(nlohmann::json::parse(line)); });
    Build();
    Frame();
    manager->ScreenStart_NotifyOutroEnd();
    struct Case {
        int chain;
        const char* text;
        // A pointer to member lets the table name a field of the display, which is then read
        // through hud in the loop.
        eng::RectTransform* Brantik::Screen_HUD::*label;
    };
    for (Case c : {Case{2, "DOUBLE", &Brantik::Screen_HUD::RT_doubleKill},
                   Case{3, "TRIPLE", &Brantik::Screen_HUD::RT_tripleKill},
                   Case{5, "MULTI", &Brantik::Screen_HUD::RT_multiKill}}) {
        // Clearing first makes the size check below mean exactly one event for this kill.
        events.clear();
        Enemy::OnChainKill().Invoke(c.chain);  // what a dying enemy raises
        Frame();
        EXPECT_TRUE((hud->*c.label)->GetObject().ActiveSelf()) << c.chain;
        ASSERT_EQ(events.size(), 1u) << c.chain;
        EXPECT_EQ(events[0]["event"], "kill_label");
        EXPECT_EQ(events[0]["chain"], c.chain);
        EXPECT_EQ(events[0]["text"], c.text);
    }
    // The kill event is reached through the Enemy class and outlives the manager, so the manager
    // must drop its subscription when destroyed.
    world.Destroy(manager->GetObject());
    Frame();
    events.clear();
    Enemy::OnChainKill().Invoke(2);
    EXPECT_TRUE(events.empty()) << "a manager gone from the scene no longer listens";
    eng::EventStream::SetWriter({});
}

TEST_F(ScreenFlowTest, InSlowMotionALabelKeepsItsRealTimeWhileTheScoreFadeStretches) {
    Build();
    Frame();
    manager->ScreenStart_NotifyOutroEnd();
    // At a fifth of normal speed, one real second is 0.2 s of game time, which pulls the two
    // clocks far enough apart to tell which one each effect follows.
    eng::Time::SetTimeScale(0.2f);
    manager->DisplayKillFeedbacks(2);
    manager->HideScore();
    Frame(27);  // 0.45 s real
    EXPECT_TRUE(hud->RT_doubleKill->GetObject().ActiveSelf());
    Frame(6);  // 0.55 s real
    EXPECT_FALSE(hud->RT_doubleKill->GetObject().ActiveSelf()) << "gone 0.5 s of real time after the kill";
    // 81 frames since the start give 1.35 s real but only 0.27 s of game time, so the fade is
    // still running. The 12 frames after that reach 0.31 s of game time, and it is over.
    Frame(48);  // 1.35 s real
    EXPECT_GT(hud->TXT_score->Alpha(), 0.0f);
    Frame(12);  // 1.55 s real
    EXPECT_FLOAT_EQ(hud->TXT_score->Alpha(), 0.0f) << "the score fade runs on game time";
}

TEST_F(ScreenFlowTest, TheScoreBumpsOnceAndTheCoinsFadeAway) {
    SaveManager::currentSave().currencyCount = 77;
    Build();
    Frame();
    manager->ScreenStart_NotifyOutroEnd();
    EXPECT_EQ(hud->TXT_currency->GetText(), "77");
    manager->UpdateScore(300);
    EXPECT_EQ(hud->TXT_score->GetText(), "300");
    // Seven frames, about 0.12 s, catch the text while it is enlarged. After 20 more it must be
    // back at its normal size with no tween left to start another bump.
    Frame(7);
    EXPECT_GT(Scale(hud->TXT_score), 1.1f);
    Frame(20);
    EXPECT_NEAR(Scale(hud->TXT_score), 1.0f, 1e-4f);
    EXPECT_EQ(eng::tweens::Of(hud->TXT_score->GetObject()).Count(), 0) << "one bump only";

    EXPECT_GT(hud->currencyGroup->Alpha(), 0.3f);
    Frame(100);
    EXPECT_FLOAT_EQ(hud->currencyGroup->Alpha(), 0.0f);
}

TEST_F(ScreenFlowTest, TheTapInvitationKeepsPulsingWhileTheGameIsPaused) {
    Build();
    Frame();
    // Game time stands still from here on, so whatever still moves must run on real time.
    eng::Time::SetTimeScale(0);
    eng::Text* invitation = startScreen->txt_tapToStart;
    float largest = 0;
    for (int i = 0; i < 150; ++i) {
        Frame();
        // The largest scale over 2.5 s is kept, so the check does not depend on where in the pulse
        // any one frame lands.
        largest = std::max(largest, Scale(invitation));
    }
    EXPECT_GT(largest, 1.05f);
    EXPECT_LE(largest, 1.1f + 1e-3f);
    // A new bump rewinds the endless one instead of stacking on it.
    Brantik::UIUtils::BumpText(invitation, 0.5f, 0.25f, 1);
    Frame(30);
    EXPECT_NEAR(Scale(invitation), 1.0f, 1e-4f);
    // Had the new bump been added beside the endless one, a tween would still be left here.
    EXPECT_EQ(eng::tweens::Of(invitation->GetObject()).Count(), 0);
}

TEST_F(ScreenFlowTest, CountUpEndsOnItsValueWithoutGoingBack) {
    Build();
    Frame();
    eng::Text* text = startScreen->TXT_currency;
    int callbacks = 0;
    // The count runs from 120 up to 150, and the callback is counted so that a second call would
    // show.
    Brantik::UIUtils::CountUp count = Brantik::UIUtils::ChangeTextValueOverTimeWithBump(
        text, 1.0f, 150, 120, 1.2f, 0.1f, [&callbacks] { ++callbacks; }, 0.25f, "");
    count.Start(*startScreen);
    std::vector<int> written;
    int scaleTurns = 0;
    float lastScale = Scale(text), lastDirection = 0;
    for (int i = 0; i < 120; ++i) {
        Frame();
        // Empty text and "0" are skipped: neither is a step of the count, stoi throws on an empty
        // string, and 0 would fail the lower bound of 120.
        if (!text->GetText().empty() && text->GetText() != "0") written.push_back(std::stoi(text->GetText()));
        float d = Scale(text) - lastScale;
        // A turn is a change of sign between two movements. Frames without movement are ignored
        // and keep the last direction, so a pause at a peak is not counted twice.
        if (d != 0 && lastDirection != 0 && (d > 0) != (lastDirection > 0)) ++scaleTurns;
        if (d != 0) lastDirection = d;
        lastScale = Scale(text);
    }
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), 150);
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_GE(written[i], 120);
        EXPECT_LE(written[i], 150);
        if (i == 0) continue;
        EXPECT_GE(written[i], written[i - 1]) << i;
    }
    EXPECT_EQ(callbacks, 1);
    // Ten legs meet at nine turning points. Being an even number, they also bring the scale back
    // to 1.
    EXPECT_EQ(scaleTurns, 9) << "ten legs out and back";
    EXPECT_NEAR(Scale(text), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace Tarvo

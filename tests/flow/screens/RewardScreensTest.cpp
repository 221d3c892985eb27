// The reward screens over a small canvas built in code: the bar towards the next weapon filled from
// the save and saved again, the hand-over to the weapon-won screen, the last weapon's Next-only
// screen, the won weapon's stars and claim, and the rewarded-video countdown on real time. One
// case loads the shipped interface to check its wiring.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/UIManager_Tarvo.h"
#include "flow/screens/Screen_Debug_Rewarded.h"
#include "flow/screens/Screen_RewardLoading.h"
#include "flow/screens/Screen_RewardWon.h"
#include "gameplay/combat/WeaponManager.h"
#include "gameplay/combat/WeaponSettings.h"
#include "kit/GameManager.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Storage.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "tests/flow/screens/UiTestEnvironment.h"
#include "tests/support/TempDataFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;
using Brantik::SaveManager;
using eng::Object;

// Records the reloads the screens ask for.
class RewardSpyGameManager : public Brantik::GameManager {
public:
    int nextLevels = 0;
    // Only counts and does not call the base, so a test can click on and keep inspecting the same
    // world.
    void UIManager_NotifyClickNextLevel() override { ++nextLevels; }
    static void Describe(eng::TypeBuilder<RewardSpyGameManager>&) {}
};

// Ends the reward screen's Intro inside the enable hooks, as an Intro with nothing to play does.
class InstantIntro : public eng::Component {
public:
    Brantik::Screen_RewardLoading* screen = nullptr;
    void OnEnable() override {
        if (screen) screen->NotifyIntroAnimationEnd();
    }
    static void Describe(eng::TypeBuilder<InstantIntro>&) {}
};

// Build makes the weapons, the three screens and the managers, then shows the neutral Back screen.
// WinFloor or a direct manager call opens a screen, NotifyIntroAnimationEnd stands for the end of
// its Intro, and Frame moves the clock. Results are read from the screens, the in-memory save, the
// save file and the spy.
class RewardScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::TypeRegistry::RegisterComponent<RewardSpyGameManager>("RewardScreensTestSpyGameManager");
        eng::TypeRegistry::RegisterComponent<InstantIntro>("RewardScreensTestInstantIntro");
        canvas.AddComponent<eng::Canvas>();
    }

    // The panel is returned inactive so that its screen component can be added and wired before
    // the first showing.
    Object& Panel(const char* name) {
        Object& o = world.CreateObject(name, &canvas);
        o.SetActive(false);
        o.AddComponent<eng::RectTransform>()->Stretch();
        return o;
    }
    template <typename T>
    T* Under(Object& parent, const char* name) {
        Object& o = world.CreateObject(name, &parent);
        o.AddComponent<eng::RectTransform>();
        return o.AddComponent<T>();
    }
    // Every button made here sits at the same spot, so ClickButton can tap one fixed pixel and
    // reach the button of whichever screen is shown. The offset of -400 from the centre height of
    // 960 gives 560.
    Brantik::UIButton* ButtonUnder(Object& parent, const char* name) {
        Object& o = world.CreateObject(name, &parent);
        auto* rt = o.AddComponent<eng::RectTransform>();
        rt->sizeDelta = {300, 150};
        rt->anchoredPosition = {0, -400};  // pixel (540, 560)
        o.AddComponent<eng::Image>();
        return o.AddComponent<Brantik::UIButton>();
    }

    // Four weapons of powers 1, 2, 3 and 5; the save holds `weaponId`. `stars` pictures on the
    // weapon-won screen, all authored active.
    void Build(int weaponId, int stars = 5, bool instantIntro = false) {
        // Set before the weapon manager is activated. A test that changes the held weapon after
        // Build has to call InitPlayerWeapon itself.
        SaveManager::currentSave.currentWeaponID = weaponId;
        const int powers[] = {1, 2, 3, 5};
        for (int id = 0; id < 4; ++id) {
            // The vector owns the settings while the weapon manager gets raw pointers. Holding
            // them through unique_ptr keeps each address fixed as the vector grows.
            settings.push_back(std::make_unique<WeaponSettings>());
            settings.back()->id = id;
            settings.back()->power = powers[id];
            settings.back()->filledImage = "weapon:" + std::to_string(id);
            settings.back()->backgroundImage = "weapon:" + std::to_string(id);
        }
        Object& weaponsObject = world.CreateObject("Weapons");
        weaponsObject.SetActive(false);
        weapons = weaponsObject.AddComponent<WeaponManager>();
        for (auto& s : settings) weapons->gameWeapons.push_back(s.get());
        weaponsObject.SetActive(true);

        Object& loadingPanel = Panel("RewardLoading");
        loading = loadingPanel.AddComponent<Brantik::Screen_RewardLoading>();
        // The panel is still inactive here, so the screen pointer is set before OnEnable can use
        // it.
        if (instantIntro) loadingPanel.AddComponent<InstantIntro>()->screen = loading;
        Object& container = world.CreateObject("Weapon", &loadingPanel);
        container.AddComponent<eng::RectTransform>();
        // The bar, its background and the percentage share this container, so they vanish together
        // when there is no next weapon, while the score, level and Next button lie outside it.
        loading->weaponContainer = &container;
        loading->IMG_loadingBarBG = Under<eng::Image>(container, "BarBG");
        loading->IMG_loadingBar = Under<eng::Image>(container, "Bar");
        loading->TXT_loadingBar = Under<eng::Text>(container, "Percent");
        loading->TXT_nextReward = &Under<eng::Text>(loadingPanel, "NextReward")->GetObject();
        loading->TXT_currency = Under<eng::Text>(loadingPanel, "Currency");
        loading->TXT_level = Under<eng::Text>(loadingPanel, "Level");
        loading->BTN_next = ButtonUnder(loadingPanel, "Next");

        Object& wonPanel = Panel("RewardWon");
        won = wonPanel.AddComponent<Brantik::Screen_RewardWon>();
        won->IMG_weaponWon = Under<eng::Image>(wonPanel, "Weapon");
        Object& starsObject = world.CreateObject("Stars", &wonPanel);
        starsObject.AddComponent<eng::RectTransform>();
        for (int i = 0; i < stars; ++i) Under<eng::Image>(starsObject, "Star");
        won->starsContainer = &starsObject;
        won->BTN_claim = ButtonUnder(wonPanel, "Claim");

        Object& videoPanel = Panel("Video");
        video = videoPanel.AddComponent<Brantik::Screen_Debug_Rewarded>();
        video->TXT_timeLeft = Under<eng::Text>(videoPanel, "TimeLeft");
        video->BTN_finish = ButtonUnder(videoPanel, "Finish");
        back = Panel("Back").AddComponent<Brantik::Screen>();

        Object& managerObject = world.CreateObject("UIManager");
        // Activated only after its screens and the forced first screen are set, so it starts with
        // Back and leaves the reward screens closed.
        managerObject.SetActive(false);
        manager = managerObject.AddComponent<UIManager_Tarvo>();
        manager->screens.rewardLoading = loading;
        manager->screens.rewardWon = won;
        manager->screens.debugRewarded = video;
        manager->d_forceScreen = true;
        manager->screenToDebug = back;
        managerObject.SetActive(true);
        game = world.CreateObject("GameManager").AddComponent<RewardSpyGameManager>();
        Frame();
    }
    // BeginFrame follows the world's frame, so input fed before the call is still fresh when the
    // first of these frames runs.
    void Frame(int frames = 1, float dt = 1 / 60.0f) {
        for (int i = 0; i < frames; ++i) {
            world.Frame(dt);
            eng::Input::BeginFrame();
        }
    }
    // Press and release go into separate frames so that the button sees both halves of the click.
    void ClickButton() {
        eng::Input::FeedPointerDown(540, 560);
        Frame();
        eng::Input::FeedPointerUp();
        Frame();
    }
    // A won floor: the save has already moved to the next level.
    void WinFloor(int levelNow, int score, float savedProgress) {
        SaveManager::currentSave.level = levelNow;
        SaveManager::currentSave.currentRewardLoadingPercent = savedProgress;
        // The reward screen opens inside this call: tests read its texts straight afterwards
        // without running a frame.
        manager->GameManager_NotifyLevelComplete(score);
    }
    // Reads the save back from disk, or gives nullopt when no file has been written. The in-memory
    // save is copied first and put back afterwards, so looking at the file cannot change what the
    // test goes on to check.
    std::optional<Brantik::GameData> WrittenSave() const {
        if (!fs::exists(SaveManager::SavePath())) return std::nullopt;
        Brantik::GameData inMemory = SaveManager::currentSave;
        std::optional<Brantik::GameData> read = SaveManager::LoadGame();
        SaveManager::currentSave = inMemory;
        return read;
    }
    // Null counts as not shown. Parents matter too: a button that is itself active is still hidden
    // while its panel is closed.
    static bool Shown(const eng::Component* c) { return c && c->GetObject().ActiveInHierarchy(); }
    static bool Shown(const Object* o) { return o && o->ActiveInHierarchy(); }
    std::string Percent() const { return loading->TXT_loadingBar->GetText(); }

    // Members are built in this order and destroyed in reverse, so the data folder exists before
    // the environment and the world and outlives both.
    test_support::TempDataFolder data{"tarvo-rewards"};
    fs::path folder = data.path;
    ui_test::UiTestEnvironment environment;
    eng::LogCapture log;
    eng::World world;
    Object& canvas = world.CreateObject("Canvas");
    std::vector<std::unique_ptr<WeaponSettings>> settings;
    WeaponManager* weapons = nullptr;
    Brantik::Screen_RewardLoading* loading = nullptr;
    Brantik::Screen_RewardWon* won = nullptr;
    Brantik::Screen_Debug_Rewarded* video = nullptr;
    Brantik::Screen* back = nullptr;
    UIManager_Tarvo* manager = nullptr;
    RewardSpyGameManager* game = nullptr;
};

TEST_F(RewardScreensTest, AHalfBarCountsUpToThreeQuartersSavesItAndOffersNext) {
    Build(0);
    WinFloor(6, 1250, 0.5f);
    ASSERT_TRUE(Shown(loading));
    EXPECT_EQ(Percent(), "50%");
    EXPECT_EQ(loading->TXT_currency->GetText(), "+1250");
    EXPECT_EQ(loading->TXT_level->GetText(), "FLOOR 5") << "the floor just completed";
    EXPECT_EQ(loading->IMG_loadingBar->GetPicture(), eng::Picture::Weapon1) << "the next weapon";
    EXPECT_EQ(loading->IMG_loadingBarBG->GetPicture(), eng::Picture::Weapon1);
    EXPECT_FLOAT_EQ(loading->IMG_loadingBar->FillAmount(), 0.5f);
    EXPECT_FALSE(Shown(loading->BTN_next));

    // Nothing moves before the Intro has ended.
    Frame(30);
    EXPECT_EQ(Percent(), "50%");
    // The absent file shows that opening the screen alone does not save; the write belongs to the
    // fill after the Intro.
    EXPECT_FALSE(WrittenSave());

    loading->NotifyIntroAnimationEnd();
    std::vector<int> seen;
    for (int i = 0; i < 30; ++i) {
        Frame();
        seen.push_back(std::stoi(Percent()));
    }
    for (std::size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE(seen[i], seen[i - 1]) << "the count never goes back";
    // The count must start from the saved 50, not run up from 0.
    EXPECT_GE(seen.front(), 50);
    EXPECT_EQ(Percent(), "75%");
    EXPECT_FLOAT_EQ(loading->IMG_loadingBar->FillAmount(), 0.75f);
    // 0.5 plus a quarter for the floor. Memory and file are checked separately, since updating one
    // does not prove the other was written.
    EXPECT_FLOAT_EQ(SaveManager::currentSave.currentRewardLoadingPercent, 0.75f);
    ASSERT_TRUE(WrittenSave());
    EXPECT_FLOAT_EQ(WrittenSave()->currentRewardLoadingPercent, 0.75f);
    EXPECT_TRUE(Shown(loading->BTN_next));
    EXPECT_FLOAT_EQ(loading->TXT_loadingBar->GetObject().LocalScale().x, 1.0f) << "the pulse ends at rest";

    // A second Intro end in the same showing adds nothing.
    loading->NotifyIntroAnimationEnd();
    // A second fill would take 0.75 to a full bar, which resets the saved value to 0, so the
    // unchanged 0.75 shows that the repeat was ignored.
    Frame(30);
    EXPECT_FLOAT_EQ(SaveManager::currentSave.currentRewardLoadingPercent, 0.75f);

    // Next reloads once, however often the button is lifted before the reload.
    Frame(20);
    ClickButton();
    ClickButton();
    EXPECT_EQ(game->nextLevels, 1);
    EXPECT_TRUE(Shown(loading)) << "the reward screen waits for the reload";
}

TEST_F(RewardScreensTest, AFullBarResetsTheSavedProgressAndLeadsToTheWeaponWon) {
    Build(1);
    WinFloor(4, 300, 0.75f);
    loading->NotifyIntroAnimationEnd();
    Frame(19);  // 0.32 s: the count has ended
    EXPECT_EQ(Percent(), "100%");
    EXPECT_FLOAT_EQ(loading->IMG_loadingBar->FillAmount(), 1.0f);
    // The reset is already saved when the count ends, before the weapon-won screen opens, so the
    // full bar is not kept if play stops in between.
    EXPECT_FLOAT_EQ(SaveManager::currentSave.currentRewardLoadingPercent, 0.0f);
    ASSERT_TRUE(WrittenSave());
    EXPECT_FLOAT_EQ(WrittenSave()->currentRewardLoadingPercent, 0.0f);
    // 28 frames after the count are 0.47 s and the next four make 0.53 s, so the half-second wait
    // has to end between the two checks.
    Frame(28);
    EXPECT_TRUE(Shown(loading)) << "the hand-over waits half a second";
    Frame(4);
    EXPECT_TRUE(Shown(won));
    EXPECT_FALSE(Shown(loading));
    EXPECT_FALSE(Shown(loading->BTN_next)) << "a full bar never offers Next";
    EXPECT_EQ(won->IMG_weaponWon->GetPicture(), eng::Picture::Weapon2);
}

// 0.9 plus 0.25 would be 1.15. The bar and text stop at full, and the extra 0.15 is dropped: the
// save goes to 0, not to 0.15.
TEST_F(RewardScreensTest, TheTextNeverReadsPastAFullBar) {
    Build(0);
    WinFloor(3, 0, 0.9f);
    EXPECT_EQ(Percent(), "90%");
    loading->NotifyIntroAnimationEnd();
    Frame(20);
    EXPECT_EQ(Percent(), "100%");
    EXPECT_FLOAT_EQ(loading->IMG_loadingBar->FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(SaveManager::currentSave.currentRewardLoadingPercent, 0.0f);
}

TEST_F(RewardScreensTest, FourWonFloorsFillTheBarAQuarterEach) {
    Build(0);
    const char* starts[] = {"0%", "25%", "50%", "75%", "0%"};
    for (int floor = 0; floor < 5; ++floor) {
        // Feeds back the progress that the previous showing saved, so the quarters add up only if
        // each fill updates the save.
        WinFloor(floor + 2, 0, SaveManager::currentSave.currentRewardLoadingPercent);
        EXPECT_EQ(Percent(), starts[floor]) << "floor " << floor + 1;
        loading->NotifyIntroAnimationEnd();
        // One second covers both the count and the half-second hand-over, so the fourth floor
        // reaches the weapon-won screen within its own turn. The fifth then starts from 0% and has
        // to replace that screen.
        Frame(60);
        EXPECT_EQ(Shown(won), floor == 3) << "floor " << floor + 1;
    }
}

TEST_F(RewardScreensTest, AnIntroThatEndsWhileTheScreenOpensStillFillsTheBar) {
    // The 5 is the default star count, spelled out only to reach the third argument.
    Build(0, 5, true);
    WinFloor(2, 0, 0.25f);
    // No test call ends the Intro here; InstantIntro did so while WinFloor was opening the panel.
    // If the screen lost that early notice, the text would stay at 25%.
    Frame(20);
    EXPECT_EQ(Percent(), "50%");
    EXPECT_FLOAT_EQ(SaveManager::currentSave.currentRewardLoadingPercent, 0.5f);
}

TEST_F(RewardScreensTest, WithTheLastWeaponOnlyNextIsOfferedAndNothingIsSaved) {
    Build(3);
    // Weapon 3 is the last of the four, so there is nothing to fill towards and the saved 0.5 must
    // stay as it is rather than become 0.75.
    WinFloor(9, 500, 0.5f);
    EXPECT_FALSE(Shown(loading->weaponContainer));
    EXPECT_FALSE(Shown(loading->TXT_nextReward));
    EXPECT_FALSE(Shown(loading->BTN_next));
    loading->NotifyIntroAnimationEnd();
    Frame(40);
    EXPECT_TRUE(Shown(loading->BTN_next)) << "at once, with its pop";
    EXPECT_FLOAT_EQ(SaveManager::currentSave.currentRewardLoadingPercent, 0.5f);
    EXPECT_FALSE(WrittenSave());
    EXPECT_FALSE(Shown(won));
}

// The expected count is the smaller of the won weapon's power and the stars available. Holding
// weapon 2 wins weapon 3 with power 5, but with three pictures only three can show.
struct StarsCase {
    int weaponHeld;  // the next one is won
    int stars;
    int shown;
};

TEST_F(RewardScreensTest, TheWonWeaponShowsOneStarPerPointOfPower) {
    Build(0);
    // Powers 1, 2, 3, 5: the won weapon is the one after the held one.
    const StarsCase cases[] = {{1, 5, 3}, {2, 5, 5}, {0, 5, 2}, {2, 3, 3}, {1, 0, 0}};
    for (const StarsCase& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.weaponHeld) + ", " + std::to_string(c.stars) + " stars");
        SaveManager::currentSave.currentWeaponID = c.weaponHeld;
        // Makes the weapon manager take up the held weapon just put in the save.
        weapons->InitPlayerWeapon();
        // Walks a copy of the child list, because destroying a star can change the original. The
        // flush after it clears the old stars before new ones are added, so the later size check
        // counts only this case's stars.
        for (Object* star : std::vector<Object*>(won->starsContainer->Children())) world.Destroy(*star);
        world.FlushEndOfFrame();
        for (int i = 0; i < c.stars; ++i) Under<eng::Image>(*won->starsContainer, "Star");
        won->Display();
        const std::vector<Object*>& stars = won->starsContainer->Children();
        ASSERT_EQ(static_cast<int>(stars.size()), c.stars);
        // Holding weapon 1 wins power 3: stars 0 to 2 must be on, and 3 and 4 must be switched off
        // although they were created active. With no stars the loop is empty and Display just has
        // to cope.
        for (std::size_t i = 0; i < stars.size(); ++i)
            EXPECT_EQ(stars[i]->ActiveSelf(), static_cast<int>(i) < c.shown) << "star " << i;
        EXPECT_EQ(won->IMG_weaponWon->GetPicture(), eng::Pictures::Weapon(c.weaponHeld + 1));
        // Closed so that the next case's Display is a new showing that sets up the stars again.
        won->Hide();
    }
}

TEST_F(RewardScreensTest, ClaimMovesTheSaveToTheWonWeaponOnceAndGoesOn) {
    Build(1);
    // Opens the weapon-won screen directly, without playing the bar first.
    manager->ScreenRewardLoading_NotifyLoadindEnd();
    ASSERT_TRUE(Shown(won));
    Frame();
    ClickButton();
    ClickButton();
    // The save starts at weapon 1, so a second click that counted would leave 3 here.
    EXPECT_EQ(SaveManager::currentSave.currentWeaponID, 2) << "one weapon, not two";
    ASSERT_TRUE(WrittenSave());
    EXPECT_EQ(WrittenSave()->currentWeaponID, 2);
    EXPECT_EQ(game->nextLevels, 1);
}

TEST_F(RewardScreensTest, TheVideoCountsDownOnRealTimeAndFinishesOnce) {
    Build(0);
    manager->nextScreenAfterPub = back;
    manager->ScreenChestRoom_NotifyClickPub();
    // Set again after the click, so the video returns to Back whatever the click stored as the
    // next screen.
    manager->nextScreenAfterPub = back;
    ASSERT_TRUE(Shown(video));
    EXPECT_EQ(video->TXT_timeLeft->GetText(), "Time left: 30s");

    // With the time scale at 0, scaled game time stands still, so the text can only change through
    // unscaled time.
    eng::Time::SetTimeScale(0);
    // 61 frames are just over a second, leaving about 28.98 s, which must still read as 29.
    Frame(61);
    EXPECT_EQ(video->TXT_timeLeft->GetText(), "Time left: 29s") << "a paused game does not hold the video";
    // Brings the total to 1799 frames, or 29.98 s, so the video is still up; three more pass the
    // 30 s mark.
    Frame(29 * 60 - 2);
    EXPECT_TRUE(Shown(video));
    Frame(3);
    EXPECT_TRUE(Shown(back)) << "back where the video was asked for";
    EXPECT_FALSE(Shown(video));
}

TEST_F(RewardScreensTest, FinishEndsTheVideoAtOnceAndAShowingCountsFromTheStart) {
    Build(0);
    manager->nextScreenAfterPub = back;
    manager->ScreenChestRoom_NotifyClickPub();
    manager->nextScreenAfterPub = back;
    Frame(5 * 60 + 1);
    EXPECT_EQ(video->TXT_timeLeft->GetText(), "Time left: 25s");
    ClickButton();
    EXPECT_TRUE(Shown(back));

    // The first showing was cut short with 25 s on the clock, so 30 s here proves that a new
    // showing does not resume the old count.
    manager->ScreenChestRoom_NotifyClickPub();
    EXPECT_EQ(video->TXT_timeLeft->GetText(), "Time left: 30s");
}

TEST_F(RewardScreensTest, AVideoWithNowhereToGoFinishesOnlyOnce) {
    Build(0);
    // Forced as the debug screen, with no screen to return to: the finish cannot hide the video,
    // and must not be asked for again every frame.
    manager->screens.rewardLoading = nullptr;
    video->videoDuration = 1;
    video->Display();
    // Drops earlier messages so that only warnings from the finish are counted below.
    log.Clear();
    // Three seconds for a one-second video leave about 120 frames in which a repeated finish would
    // add more warnings or push the text below 0.
    Frame(180);
    EXPECT_TRUE(Shown(video));
    EXPECT_EQ(log.Warnings().size(), 1u);
    EXPECT_EQ(video->TXT_timeLeft->GetText(), "Time left: 0s");
}

// The shipped interface and main scene: a won floor's reward screen fills from the save once its
// Intro has played, as wired in content.
TEST(RewardScreensContentTest, TheShippedRewardScreenFillsAfterItsIntro) {
    // There is no fixture here, so the log setting, data folder and save are prepared and put back
    // by hand.
    eng::Log::SetEchoToStderr(false);
    std::string pattern = (fs::temp_directory_path() / "tarvo-rewards-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so from here on the string holds the real folder
    // path.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    eng::Storage::SetDataFolder(pattern);
    // The save is static and shared by the tests in this process, so the old value is kept for the
    // end.
    Brantik::GameData previous = SaveManager::currentSave;
    SaveManager::currentSave = {};
    SaveManager::currentSave.level = 3;
    SaveManager::currentSave.currentRewardLoadingPercent = 0.25f;
    // Written to disk as well, so a load during scene start would find the same level and
    // progress.
    ASSERT_TRUE(SaveManager::SaveGame());
    {
        // The inner block destroys the world and then the content before the save is restored and
        // the folder removed.
        eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        eng::World world;
        world.SetContent(&content);
        world.LoadScene("Game", eng::LoadMode::Single);
        world.FlushEndOfFrame();
        for (int i = 0; i < 3; ++i) world.Frame(1 / 60.0f);
        UIManager_Tarvo* manager = UIManager_Tarvo::Instance();
        ASSERT_NE(manager, nullptr);
        // The manager stores its screens by base type, so the casts check that the content wired
        // the right kind of screen into each slot.
        auto* loading = dynamic_cast<Brantik::Screen_RewardLoading*>(manager->Screens().rewardLoading);
        ASSERT_NE(loading, nullptr);
        ASSERT_NE(dynamic_cast<Brantik::Screen_RewardWon*>(manager->Screens().rewardWon), nullptr);
        ASSERT_NE(dynamic_cast<Brantik::Screen_Debug_Rewarded*>(manager->Screens().debugRewarded), nullptr);

        manager->GameManager_NotifyLevelComplete(1250);
        EXPECT_EQ(loading->TXT_loadingBar->GetText(), "25%");
        EXPECT_EQ(loading->TXT_currency->GetText(), "+1250");
        EXPECT_EQ(loading->TXT_level->GetText(), "FLOOR 2");
        // Two seconds let the shipped Intro run and end by itself. The test sends no Intro notice,
        // so reaching 50% depends on the content's own wiring.
        for (int i = 0; i < 120; ++i) world.Frame(1 / 60.0f);
        EXPECT_EQ(loading->TXT_loadingBar->GetText(), "50%");
        EXPECT_FLOAT_EQ(SaveManager::currentSave.currentRewardLoadingPercent, 0.5f);
        EXPECT_TRUE(loading->BTN_next->GetObject().ActiveInHierarchy());
    }
    SaveManager::currentSave = previous;
    fs::remove_all(pattern);
    eng::Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace Tarvo

// The chest room from the shipped panels, played with taps: three keys a set, the more-keys offer
// with its late No thanks, the rewarded-video detour that keeps the open chests, the Next button on
// the last chest, and the entry screen that leads in.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flow/UIManager_Tarvo.h"
#include "flow/screens/Screen_ChestRoom.h"
#include "flow/screens/Screen_LevelCompleted_ChestRoom.h"
#include "flow/screens/UIChestRoomCell.h"
#include "flow/screens/UIChestRoomKey.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Tarvo {
namespace {

using Brantik::SaveManager;
using Brantik::Screen_ChestRoom;
using eng::Object;

class ChestRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        SaveManager::currentSave().level = 4;
        SaveManager::currentSave().currencyCount = 777;
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        canvas.AddComponent<eng::Canvas>();
        canvas.AddComponent<eng::RectTransform>()->Stretch();

        Object* panels = content.Instantiate(world, "UI/ChestRoom", &canvas);
        ASSERT_NE(panels, nullptr);
        entry = panels->GetComponentInChildren<Brantik::Screen_LevelCompleted_ChestRoom>(true);
        room = panels->GetComponentInChildren<Screen_ChestRoom>(true);
        ASSERT_TRUE(entry && room);
        video = Plain("RewardedVideo");
        rewardLoading = Plain("RewardLoading");

        Object& managerObject = world.CreateObject("UIManager");
        managerObject.SetActive(false);
        manager = managerObject.AddComponent<UIManager_Tarvo>();
        manager->screens.levelCompletedChestRoom = entry;
        manager->screens.chestRoom = room;
        manager->screens.debugRewarded = video;
        manager->screens.rewardLoading = rewardLoading;
        manager->d_forceScreen = true;
        manager->screenToDebug = entry;
        managerObject.SetActive(true);
        Frame();
    }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }

    Brantik::Screen* Plain(const char* name) {
        Object& o = world.CreateObject(name, &canvas);
        o.SetActive(false);
        o.AddComponent<eng::RectTransform>()->Stretch();
        return o.AddComponent<Brantik::Screen>();
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Frame(1 / 60.0f);
            eng::Input::BeginFrame();
        }
    }
    void Seconds(float s) { Frame(static_cast<int>(s * 60 + 0.5f)); }
    // A finger down and up on the middle of an element, and a moment for what it starts.
    void Tap(const Object& element) {
        eng::PixelRect r = element.GetComponent<eng::RectTransform>()->ScreenRect();
        eng::Input::FeedPointerDown(r.x + r.width / 2, r.y + r.height / 2);
        Frame();
        eng::Input::FeedPointerUp();
        Frame();
    }
    void TapCell(int i) { Tap(room->Cells()[static_cast<size_t>(i)]->GetObject()); }
    // Finishes the rewarded video the way its screen does.
    void WatchVideo() {
        Seconds(0.3f);  // the offer has popped in
        Tap(room->BTN_moreKeys->GetObject());
        ASSERT_TRUE(Shown(video));
        ASSERT_FALSE(Shown(room));
        manager->ScreenDebugRewarded_NotifyFinishVideo();
    }
    int Revealed() const {
        int n = 0;
        for (const Brantik::UIChestRoomCell* cell : room->Cells()) {
            EXPECT_EQ(cell->chestGroup->ActiveSelf(), !cell->IsRevealed());
            EXPECT_EQ(cell->revealGroup->ActiveSelf(), cell->IsRevealed());
            n += cell->IsRevealed();
        }
        return n;
    }
    int KeysShown() const {
        int n = 0;
        for (const Brantik::UIChestRoomKey* key : room->keys) n += key->enabledImg->GetObject().ActiveSelf();
        return n;
    }
    static bool Shown(const Brantik::Screen* s) { return s->GetObject().ActiveInHierarchy(); }
    static bool Active(const Object* o) { return o->ActiveInHierarchy(); }
    bool OfferShown() const { return Active(room->moreKeyGroup); }
    bool NoThanksShown() const { return Active(&room->BTN_noThanks->GetObject()); }
    bool NextShown() const { return Active(&room->BTN_next->GetObject()); }
    void ExpectFreshSet() {
        EXPECT_EQ(room->CurrentKeyCount(), 3);
        EXPECT_EQ(KeysShown(), 3);
        EXPECT_TRUE(Active(room->keyGroup));
        EXPECT_EQ(room->keyGroup->LocalScale().x, 1.0f);
        EXPECT_FALSE(OfferShown() || NoThanksShown() || NextShown());
    }

    eng::LogCapture log;
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    Object& canvas = world.CreateObject("Canvas");
    Brantik::Screen_LevelCompleted_ChestRoom* entry = nullptr;
    Screen_ChestRoom* room = nullptr;
    Brantik::Screen* video = nullptr;
    Brantik::Screen* rewardLoading = nullptr;
    UIManager_Tarvo* manager = nullptr;
};

TEST_F(ChestRoomTest, TheEntryScreenShowsTheLevelJustCompletedAndLeadsIntoAFreshRoom) {
    ASSERT_TRUE(Shown(entry));
    EXPECT_EQ(entry->TXT_level->GetText(), "LEVEL 3");
    EXPECT_EQ(entry->TXT_currency->GetText(), "777");
    Tap(entry->BTN_chestRoom->GetObject());
    ASSERT_TRUE(Shown(room));
    EXPECT_FALSE(Shown(entry));
    ASSERT_EQ(room->Cells().size(), 9u);
    EXPECT_EQ(room->CellsLeft(), 9);
    EXPECT_EQ(Revealed(), 0);
    EXPECT_EQ(room->TXT_currency->GetText(), "777");
    ExpectFreshSet();
}

TEST_F(ChestRoomTest, ThreeSetsOfThreeWithTwoVideosOpenEveryChestAndEndOnNext) {
    Tap(entry->BTN_chestRoom->GetObject());

    // First set: the third key brings the offer; No thanks comes 2 s after the keys have shrunk away.
    TapCell(0);
    TapCell(4);
    EXPECT_FALSE(OfferShown());
    TapCell(8);
    EXPECT_EQ(Revealed(), 3);
    EXPECT_EQ(room->CurrentKeyCount(), 0);
    EXPECT_TRUE(OfferShown());
    EXPECT_FALSE(NextShown());
    Seconds(0.25f);
    EXPECT_EQ(KeysShown(), 0);
    EXPECT_FALSE(Active(room->keyGroup));
    Seconds(1.85f);
    EXPECT_FALSE(NoThanksShown());
    Seconds(0.2f);
    EXPECT_TRUE(NoThanksShown());

    // No key left: a closed chest stays closed.
    TapCell(1);
    EXPECT_EQ(Revealed(), 3);
    EXPECT_EQ(room->CellsLeft(), 6);

    // Back from the video: a white flash, three keys, the offer gone, the open chests still open.
    WatchVideo();
    ASSERT_TRUE(Shown(room));
    EXPECT_EQ(room->IMG_whiteFlash->Alpha(), 1.0f);
    ExpectFreshSet();
    EXPECT_EQ(Revealed(), 3);
    Seconds(0.4f);
    EXPECT_EQ(room->IMG_whiteFlash->Alpha(), 0.0f);

    // An open chest spends nothing; the second set ends on the offer again.
    TapCell(0);
    EXPECT_EQ(room->CurrentKeyCount(), 3);
    TapCell(1);
    TapCell(2);
    TapCell(3);
    EXPECT_EQ(Revealed(), 6);
    EXPECT_TRUE(OfferShown());

    // The third set: the ninth chest shows Next instead of the offer, and No thanks never comes.
    WatchVideo();
    ExpectFreshSet();
    TapCell(5);
    TapCell(6);
    EXPECT_FALSE(OfferShown() || NextShown());
    TapCell(7);
    EXPECT_EQ(Revealed(), 9);
    EXPECT_EQ(room->CellsLeft(), 0);
    EXPECT_TRUE(NextShown());
    EXPECT_FALSE(OfferShown());
    Seconds(3);
    EXPECT_FALSE(NoThanksShown());
    EXPECT_EQ(room->keyGroup->LocalScale().x, 0.0f);

    Tap(room->BTN_next->GetObject());
    EXPECT_TRUE(Shown(rewardLoading));
    EXPECT_FALSE(room->IsDisplayingAfterPub());
    // A later visit starts over.
    manager->ScreenLevelCompletedChestRoom_NotifyOutroEnd();
    EXPECT_EQ(Revealed(), 0);
    EXPECT_EQ(room->CellsLeft(), 9);
    ExpectFreshSet();
}

TEST_F(ChestRoomTest, NoThanksAfterAVideoLeavesForTheRewardsAndTheNextVisitStartsFresh) {
    Tap(entry->BTN_chestRoom->GetObject());
    for (int i : {0, 1, 2}) TapCell(i);
    WatchVideo();
    ASSERT_TRUE(room->IsDisplayingAfterPub());
    for (int i : {3, 4, 5}) TapCell(i);
    Seconds(2.3f);
    ASSERT_TRUE(NoThanksShown());
    Tap(room->BTN_noThanks->GetObject());
    EXPECT_TRUE(Shown(rewardLoading));
    EXPECT_FALSE(Shown(room));
    EXPECT_FALSE(room->IsDisplayingAfterPub());

    manager->ScreenLevelCompletedChestRoom_NotifyOutroEnd();
    EXPECT_EQ(Revealed(), 0);
    ExpectFreshSet();
}

TEST_F(ChestRoomTest, ASmallerGridStillEndsOnNextWhenItsLastChestOpens) {
    // Two chests switched off before the room first shows: it finds seven.
    room->grid->Children()[7]->SetActive(false);
    room->grid->Children()[8]->SetActive(false);
    Tap(entry->BTN_chestRoom->GetObject());
    ASSERT_EQ(room->Cells().size(), 7u);
    EXPECT_EQ(room->CellsLeft(), 7);

    for (int i : {0, 1, 2}) TapCell(i);
    WatchVideo();
    for (int i : {3, 4, 5}) TapCell(i);
    EXPECT_TRUE(OfferShown()) << "the last key with a chest still closed brings the offer";
    WatchVideo();
    TapCell(6);
    EXPECT_EQ(Revealed(), 7);
    EXPECT_TRUE(NextShown()) << "the last chest must lead out even with keys to spare";
    EXPECT_EQ(room->CurrentKeyCount(), 2);
}

}  // namespace
}  // namespace Tarvo

/*
 * Runs a visit to the chest room on two counters, the keys in hand and the chests still closed. A
 * tap on a chest first decides from these counters whether Next or the offer of more keys appears,
 * then reveals the chest, pays its coins into the save and lowers both counters. Display either
 * resets everything or, after a rewarded video, refills just the keys, so the closed-chest count
 * carries over. The three buttons change no screen themselves but report to the UI manager.
 */
#include "flow/screens/Screen_ChestRoom.h"

#include <string>

#include "flow/UIManager_Tarvo.h"
#include "flow/screens/EndScoreCoinCloudSequence.h"
#include "flow/screens/UIChestRoomCell.h"
#include "flow/screens/UIChestRoomKey.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIButton.h"
#include "kit/ui/UIUtils.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/EventStream.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

void Screen_ChestRoom::Describe(eng::TypeBuilder<Screen_ChestRoom>& t) {
    t.Base<Screen>()
        .Field("keyGroup", &Screen_ChestRoom::keyGroup)
        .Required()
        .Field("keys", &Screen_ChestRoom::keys)
        .Field("grid", &Screen_ChestRoom::grid)
        .Required()
        .Field("TXT_currency", &Screen_ChestRoom::TXT_currency)
        .Required()
        .Field("coinCloud", &Screen_ChestRoom::coinCloud)
        .Field("moreKeyGroup", &Screen_ChestRoom::moreKeyGroup)
        .Required()
        .Field("BTN_moreKeys", &Screen_ChestRoom::BTN_moreKeys)
        .Required()
        .Field("BTN_noThanks", &Screen_ChestRoom::BTN_noThanks)
        .Required()
        .Field("BTN_next", &Screen_ChestRoom::BTN_next)
        .Required()
        .Field("delayToDisplaySkip", &Screen_ChestRoom::delayToDisplaySkip)
        .Field("IMG_whiteFlash", &Screen_ChestRoom::IMG_whiteFlash)
        .Field("whitFlashFadeOutDuration", &Screen_ChestRoom::whitFlashFadeOutDuration)
        .Field("IsDisplayingAfterPub", &Screen_ChestRoom::isDisplayingAfterPub);
}

void Screen_ChestRoom::OnCreate() {
    Screen::OnCreate();
    // The grid's children decide how many chests there are; ResetScreen takes its count from this
    // list. Clearing first keeps a chest from being listed twice.
    cells.clear();
    grid->GetComponentsInChildren(cells);
}

// OnDisable removes these four listeners one for one, so keep both lists in step. The chest click
// is one event shared by the cells, not one per cell.
void Screen_ChestRoom::OnEnable() {
    Screen::OnEnable();
    BTN_moreKeys->OnClick.Add(this, &Screen_ChestRoom::BTN_moreKeys_OnClick);
    UIChestRoomCell::OnCellClick().Add(this, &Screen_ChestRoom::UIChestRoomCell_OnCellClick);
    BTN_noThanks->OnClick.Add(this, &Screen_ChestRoom::BTN_noThanks_OnClick);
    BTN_next->OnClick.Add(this, &Screen_ChestRoom::BTN_next_OnClick);
}

void Screen_ChestRoom::OnDisable() {
    Screen::OnDisable();
    BTN_moreKeys->OnClick.Remove(this, &Screen_ChestRoom::BTN_moreKeys_OnClick);
    UIChestRoomCell::OnCellClick().Remove(this, &Screen_ChestRoom::UIChestRoomCell_OnCellClick);
    BTN_noThanks->OnClick.Remove(this, &Screen_ChestRoom::BTN_noThanks_OnClick);
    BTN_next->OnClick.Remove(this, &Screen_ChestRoom::BTN_next_OnClick);
}

void Screen_ChestRoom::Display() {
    Screen::Display();
    TXT_currency->SetText(std::to_string(SaveManager::currentSave().currencyCount));
    if (IMG_whiteFlash) {
        eng::Image* flash = IMG_whiteFlash;
        // A fade left from an earlier showing would go on lowering the alpha that is set to 1
        // here.
        eng::tweens::Of(flash->GetObject()).Kill();
        flash->SetAlpha(1);
        eng::tweens::Float(
            flash->GetObject(), [flash] { return flash->Alpha(); }, [flash](float a) { flash->SetAlpha(a); },
            0.0f, whitFlashFadeOutDuration);
    }
    // The flag is only read here. It stays set until the player leaves by No thanks or Next, so
    // further videos in the same visit also keep the opened chests.
    if (isDisplayingAfterPub)
        ResetScreenAfterPub();
    else
        ResetScreen();
}

void Screen_ChestRoom::RefillKeys() {
    currentKeyCount = KEYS_PER_VISIT;
    // A shrink still running from the offer would take the fresh keys away.
    eng::tweens::Of(*keyGroup).Kill();
    // Both DisplayNext and the offer shrink the group to 0, and the offer also switches it off, so
    // active state and scale are both restored.
    keyGroup->SetActive(true);
    keyGroup->SetLocalScale({1, 1, 1});
    for (UIChestRoomKey* key : keys)
        if (key) key->EnableKey();
}

void Screen_ChestRoom::HideChoices() {
    BTN_noThanks->GetObject().SetActive(false);
    moreKeyGroup->SetActive(false);
    BTN_next->GetObject().SetActive(false);
}

void Screen_ChestRoom::ResetScreen() {
    RefillKeys();
    HideChoices();
    for (UIChestRoomCell* cell : cells) cell->ResetCell();
    cellsLeft = static_cast<int>(cells.size());
}

// Cells and cellsLeft are left alone: after three of nine chests the player returns with three
// keys and six chests to open.
void Screen_ChestRoom::ResetScreenAfterPub() {
    RefillKeys();
    HideChoices();
}

void Screen_ChestRoom::UIChestRoomCell_OnCellClick(UIChestRoomCell& cell) {
    // A tap with no key left waits for more keys or for the way out.
    if (currentKeyCount <= 0 || cell.IsRevealed()) return;
    // The last closed chest leads out, whatever keys are left; the last key with chests still
    // closed brings the offer.
    if (cellsLeft <= 1)
        DisplayNext();
    else if (currentKeyCount == 1)
        DisplayMoreKeysOffer();

    cell.Reveal();
    PayChest(cell);
    // Key pictures go out from the end of the list: with three keys left, index 2 is disabled. A
    // missing picture is skipped, but the key is still spent.
    const size_t spent = static_cast<size_t>(currentKeyCount - 1);
    if (spent < keys.size() && keys[spent]) keys[spent]->DisableKey();
    --currentKeyCount;
    --cellsLeft;
}

void Screen_ChestRoom::PayChest(UIChestRoomCell& cell) {
    if (cell.coins <= 0) return;
    // The save is raised before the cloud starts, because the cloud counts from the saved total
    // minus the chest's coins: 100 saved and a chest of 20 give a run from 100 to 120.
    SaveManager::currentSave().currencyCount += cell.coins;
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("chest_opened",
                               {{"coins", cell.coins}, {"total", SaveManager::currentSave().currencyCount}});
    if (coinCloud) {
        // The cloud bursts from the opened chest.
        coinCloud->GetObject().SetPosition(cell.GetObject().Position());
        coinCloud->StartSequence(cell.coins);
    } else {
        TXT_currency->SetText(std::to_string(SaveManager::currentSave().currencyCount));
    }
    // Written for each paying chest, so coins already won do not depend on how the visit ends.
    SaveManager::SaveGame();
}

void Screen_ChestRoom::DisplayNext() {
    UIUtils::DisplayButton(BTN_next);
    // The group is only scaled away and stays active; RefillKeys brings it back to full size.
    eng::tweens::Scale(*keyGroup, 0.0f, 0.2f).SetEase(eng::EaseType::OutCubic);
}

void Screen_ChestRoom::DisplayMoreKeysOffer() {
    moreKeyGroup->SetActive(true);
    moreKeyGroup->SetLocalScale({0, 0, 0});
    eng::tweens::Scale(*moreKeyGroup, 1.0f, 0.2f).SetEase(eng::EaseType::OutBack, 2.0f);
    eng::tweens::Scale(*keyGroup, 0.0f, 0.2f)
        .SetEase(eng::EaseType::OutCubic)
        .SetLink(this)
        .OnComplete([this] {
            // The player may have left during the 0.2 s shrink; the wait for No thanks must not
            // start on a hidden screen. Otherwise it begins to appear about 2.2 s after the tap,
            // with the default delay.
            if (!IsShown()) return;
            keyGroup->SetActive(false);
            WaitToExecute(
                [this] { UIUtils::DisplayText(BTN_noThanks->GetObject().GetComponent<eng::Text>(), 2.0f); },
                delayToDisplaySkip);
        });
}

void Screen_ChestRoom::BTN_moreKeys_OnClick() {
    Tarvo::UIManager_Tarvo::OfScreens().ScreenChestRoom_NotifyClickPub();
}

void Screen_ChestRoom::BTN_noThanks_OnClick() {
    Tarvo::UIManager_Tarvo::OfScreens().ScreenChestRoom_NotifyClickSkip();
    // Cleared on the way out, so the next visit starts with closed chests unless the flag is set
    // again.
    isDisplayingAfterPub = false;
}

void Screen_ChestRoom::BTN_next_OnClick() {
    Tarvo::UIManager_Tarvo::OfScreens().ScreenChestRoom_NotifyClickNext();
    isDisplayingAfterPub = false;
}

}  // namespace Brantik

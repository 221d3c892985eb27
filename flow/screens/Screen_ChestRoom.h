#pragma once
// The chest room a full key row opens: three keys at a time, each tap on a closed chest spends one
// and opens it. With the last key spent while chests remain, the room offers more keys for a
// rewarded video and, a little later, No thanks; back from the video it has three fresh keys and
// its open chests still open. Opening the last chest shows Next. The room pays nothing itself.

#include <vector>

#include "kit/ui/Screen.h"

namespace eng {
class Image;
class Object;
class Text;
}  // namespace eng

namespace Brantik {

class EndScoreCoinCloudSequence;

class UIButton;
class UIChestRoomCell;
class UIChestRoomKey;

class Screen_ChestRoom : public Screen {
public:
    static constexpr int KEYS_PER_VISIT = 3;

    static void Describe(eng::TypeBuilder<Screen_ChestRoom>& t);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Display() override;

    // The next Display comes back from the rewarded video: fresh keys, the chests as they are.
    bool IsDisplayingAfterPub() const { return isDisplayingAfterPub; }
    void SetIsDisplayingAfterPub(bool afterPub) { isDisplayingAfterPub = afterPub; }
    int CurrentKeyCount() const { return currentKeyCount; }
    int CellsLeft() const { return cellsLeft; }
    const std::vector<UIChestRoomCell*>& Cells() const { return cells; }

    eng::Object* keyGroup = nullptr;
    std::vector<UIChestRoomKey*> keys;
    eng::Object* grid = nullptr;
    eng::Text* TXT_currency = nullptr;
    // Counts a chest's coins into TXT_currency with flying coins; without it the count jumps.
    EndScoreCoinCloudSequence* coinCloud = nullptr;
    eng::Object* moreKeyGroup = nullptr;
    UIButton* BTN_moreKeys = nullptr;
    UIButton* BTN_noThanks = nullptr;
    UIButton* BTN_next = nullptr;
    float delayToDisplaySkip = 2.0f;  // seconds, game time
    eng::Image* IMG_whiteFlash = nullptr;
    float whitFlashFadeOutDuration = 0.3f;  // seconds, game time

protected:
    void ResetScreen() override;
    void ResetScreenAfterPub();

private:
    void BTN_moreKeys_OnClick();
    void BTN_noThanks_OnClick();
    void BTN_next_OnClick();
    void UIChestRoomCell_OnCellClick(UIChestRoomCell& cell);
    void PayChest(UIChestRoomCell& cell);
    void DisplayNext();
    void DisplayMoreKeysOffer();
    void RefillKeys();
    void HideChoices();

    bool isDisplayingAfterPub = false;
    int currentKeyCount = KEYS_PER_VISIT;
    std::vector<UIChestRoomCell*> cells;
    int cellsLeft = 9;
};

}  // namespace Brantik

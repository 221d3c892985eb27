/*
 * Switches one chest between its closed and open looks and reports taps on the closed one. A tap
 * does not open the chest by itself: the cell passes itself to the listeners, and the chest opens
 * when Reveal is called. ResetCell closes it again for another round.
 */
#include "flow/screens/UIChestRoomCell.h"

#include "kit/ui/UIButton.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

eng::CallbackList<UIChestRoomCell&>& UIChestRoomCell::OnCellClick() {
    struct CellClicks {
        eng::CallbackList<UIChestRoomCell&> list;
    };
    return eng::World::Current().Local<CellClicks>().list;
}

void UIChestRoomCell::Describe(eng::TypeBuilder<UIChestRoomCell>& t) {
    t.Field("chestGroup", &UIChestRoomCell::chestGroup)
        .Required()
        .Field("revealGroup", &UIChestRoomCell::revealGroup)
        .Required()
        .Field("BTN_cell", &UIChestRoomCell::BTN_cell)
        .Required()
        .Field("coins", &UIChestRoomCell::coins);
}

void UIChestRoomCell::OnEnable() {
    Component::OnEnable();
    BTN_cell->OnClick.Add(this, &UIChestRoomCell::BTN_cell_OnClick);
}

void UIChestRoomCell::OnDisable() {
    Component::OnDisable();
    BTN_cell->OnClick.Remove(this, &UIChestRoomCell::BTN_cell_OnClick);
}

void UIChestRoomCell::BTN_cell_OnClick() {
    if (isRevealed) return;
    // The flag is not touched here, so further taps are announced too until Reveal has run.
    OnCellClick().Invoke(*this);
}

void UIChestRoomCell::Reveal() {
    isRevealed = true;
    chestGroup->SetActive(false);
    revealGroup->SetActive(true);
    // The swing turns the cell itself, not either group, so switching the groups does not
    // interrupt it.
    eng::tweens::PunchRotation(GetObject(), {0, 90, 0}, 1.0f, 10, 1.0f);
}

void UIChestRoomCell::ResetCell() {
    isRevealed = false;
    // A reset in mid-swing would leave the cell turned; the rewind restores its rotation before
    // the tween is killed.
    eng::tweens::Of(GetObject()).Rewind();
    eng::tweens::Of(GetObject()).Kill();
    chestGroup->SetActive(true);
    revealGroup->SetActive(false);
}

}  // namespace Brantik

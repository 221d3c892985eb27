#include "flow/screens/UIChestRoomCell.h"

#include "kit/ui/UIButton.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

void UIChestRoomCell::Describe(eng::TypeBuilder<UIChestRoomCell>& t) {
    t.Field("chestGroup", &UIChestRoomCell::chestGroup)
        .Field("revealGroup", &UIChestRoomCell::revealGroup)
        .Field("BTN_cell", &UIChestRoomCell::BTN_cell)
        .Field("coins", &UIChestRoomCell::coins);
}

void UIChestRoomCell::OnEnable() {
    Component::OnEnable();
    if (BTN_cell) BTN_cell->OnClick.Add(this, &UIChestRoomCell::BTN_cell_OnClick);
}

void UIChestRoomCell::OnDisable() {
    Component::OnDisable();
    if (BTN_cell) BTN_cell->OnClick.Remove(this, &UIChestRoomCell::BTN_cell_OnClick);
}

void UIChestRoomCell::BTN_cell_OnClick() {
    if (isRevealed) return;
    OnCellClick.Invoke(*this);
}

void UIChestRoomCell::Reveal() {
    isRevealed = true;
    if (chestGroup) chestGroup->SetActive(false);
    if (revealGroup) revealGroup->SetActive(true);
    eng::tweens::PunchRotation(GetObject(), {0, 90, 0}, 1.0f, 10, 1.0f);
}

void UIChestRoomCell::ResetCell() {
    isRevealed = false;
    eng::tweens::Of(GetObject()).Rewind();
    eng::tweens::Of(GetObject()).Kill();
    if (chestGroup) chestGroup->SetActive(true);
    if (revealGroup) revealGroup->SetActive(false);
}

}  // namespace Brantik

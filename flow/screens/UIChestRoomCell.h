#pragma once
// One chest of the chest room: closed until revealed; a tap on a closed chest is announced to the
// room through the class-wide OnCellClick, a tap on an open one raises nothing.

#include "platform/core/Callbacks.h"
#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Object;
}

namespace Brantik {

class UIButton;

class UIChestRoomCell : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<UIChestRoomCell>& t);

    // Shared by every chest; add and remove are thread-safe.
    static inline eng::CallbackList<UIChestRoomCell&> OnCellClick;

    bool IsRevealed() const { return isRevealed; }
    // Opens the chest with a swing of the cell.
    void Reveal();
    void ResetCell();

    void OnEnable() override;
    void OnDisable() override;

    eng::Object* chestGroup = nullptr;
    eng::Object* revealGroup = nullptr;
    UIButton* BTN_cell = nullptr;
    int coins = 0;  // what the chest pays when opened: the amount its picture shows

private:
    void BTN_cell_OnClick();

    bool isRevealed = false;
};

}  // namespace Brantik

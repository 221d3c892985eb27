#include "kit/ui/Screen.h"

#include <algorithm>

#include "platform/canvas/UIAnimation.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Screen::Describe(eng::TypeBuilder<Screen>& t) {
    t.Field("uiAnimator", &Screen::uiAnimator)
        .Method("Display", &Screen::Display)
        .Method("Hide", &Screen::Hide);
}

void Screen::OnCreate() {
    // Screens are created when first shown, in the middle of a play: room for all of them at once.
    if (list.capacity() < 64) list.reserve(64);
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Screen::OnDestroy() {
    std::erase(list, this);
}

void Screen::Display() {
    GetObject().SetActive(true);
}
void Screen::Hide() {
    GetObject().SetActive(false);
}

}  // namespace Brantik

/*
 * Adds each screen to the shared list once on creation, erases it on destruction, and switches its
 * object for display.
 */
#include "ui/Screen.h"

#include <algorithm>

#include "platform/core/Object.h"

namespace Brantik {

void Screen::OnCreate() {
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

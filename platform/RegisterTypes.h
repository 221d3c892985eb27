#pragma once
// Registers the types and content checks of every engine module (the window backend has none), in
// the order the modules depend on one another. The kit's RegisterTypes calls it; a program on the
// engine layer alone calls it itself. A second call changes nothing.

namespace eng {

void RegisterTypes();

}  // namespace eng

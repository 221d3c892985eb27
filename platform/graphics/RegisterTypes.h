#pragma once
// Registers the component, asset and record types of the graphics module with the content loader, and
// the content checks it brings. Every executable calls it (through eng::RegisterTypes) before content
// loads; a second call changes nothing.

namespace eng::graphics {

void RegisterTypes();

}  // namespace eng::graphics

#pragma once
// Registers the component, asset and record types of the effects module with the content loader, and
// the content checks it brings. Every executable calls it (through eng::RegisterTypes) before content
// loads; a second call changes nothing.

namespace eng::fx {

void RegisterTypes();

}  // namespace eng::fx

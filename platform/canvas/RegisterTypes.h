#pragma once
// Registers the component, asset and record types of the UI canvas with the content loader, and the
// content checks it brings. Every executable calls it (through eng::RegisterTypes) before content
// loads; a second call changes nothing.

namespace eng::canvas {

void RegisterTypes();

}  // namespace eng::canvas

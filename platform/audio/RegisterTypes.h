#pragma once
// Registers the content checks of the audio module with the content loader (it has no component
// types). Every executable calls it (through eng::RegisterTypes) before content loads; a second call
// changes nothing.

namespace eng::audio {

void RegisterTypes();

}  // namespace eng::audio

#pragma once
// Registers the component, asset and record types of the flow, and its content checks, with the
// content loader; first those of the layers below. Every executable calls the top layer's before
// content loads; a second call changes nothing.

namespace Tarvo::flow {

void RegisterTypes();

}  // namespace Tarvo::flow

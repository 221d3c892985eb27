#pragma once
// --check-content rules for the kit's components: what their settings say of other files (the scene
// list, the templates, the sound recipes) must hold, or the game cannot run or win.

namespace Brantik {

void AddKitContentRules();

}  // namespace Brantik

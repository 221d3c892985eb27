/*
 * Parses the library's animation folder into a temporary AnimLibrary just to get problems
 * reported; a missing folder is skipped silently.
 */
#include "platform/anim/AnimContentCheck.h"

#include "platform/anim/AnimContent.h"
#include "platform/core/ContentLibrary.h"

namespace eng {

void CheckAnimationFolder(ContentLibrary& library) {
    std::filesystem::path dir = library.Root() / "animation";
    if (!std::filesystem::exists(dir)) return;
    AnimLibrary animations;
    animations.LoadFolder(dir);
}
}  // namespace eng

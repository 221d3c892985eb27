// --check-content loads the animation folder too; its problems are logged as warnings.

#include "platform/anim/AnimContent.h"
#include "platform/core/ContentLibrary.h"

namespace eng {
namespace {
void CheckAnimation(ContentLibrary& library) {
    std::filesystem::path dir = library.Root() / "animation";
    if (!std::filesystem::exists(dir)) return;
    AnimLibrary animations;
    animations.LoadFolder(dir);
}
[[maybe_unused]] const bool animationChecked = ContentLibrary::AddFolderCheck(&CheckAnimation);
}  // namespace
}  // namespace eng

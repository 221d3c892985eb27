// --check-content synthesises every sound recipe too; its problems are logged as warnings.

#include <filesystem>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/ContentLibrary.h"

namespace eng {
namespace {
void CheckSounds(ContentLibrary& library) {
    std::filesystem::path dir = library.Root() / "sounds";
    if (!std::filesystem::exists(dir)) return;
    AudioClipLibrary clips;
    clips.LoadFolder(dir);
}
[[maybe_unused]] const bool soundsChecked = ContentLibrary::AddFolderCheck(&CheckSounds);
}  // namespace
}  // namespace eng

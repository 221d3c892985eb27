/*
 * Loads the recipes of the content root's `sounds` folder into a temporary library, so problems in
 * reading them are logged.
 */
#include "platform/audio/AudioContentCheck.h"

#include <filesystem>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/ContentLibrary.h"

namespace eng {

void CheckSoundsFolder(ContentLibrary& library) {
    std::filesystem::path dir = library.Root() / "sounds";
    if (!std::filesystem::exists(dir)) return;
    AudioClipLibrary clips;
    clips.LoadFolder(dir);
}
}  // namespace eng

/*
 * Hands the sounds folder check to the content library as a function pointer.
 */
#include "platform/audio/RegisterTypes.h"

#include "platform/audio/AudioContentCheck.h"
#include "platform/core/ContentLibrary.h"

namespace eng::audio {

void RegisterTypes() {
    ContentLibrary::AddFolderCheck(&CheckSoundsFolder);
}

}  // namespace eng::audio

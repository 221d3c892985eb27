#pragma once
// Where the game's own files are. An installed game keeps them beside its binary, in
// BIN/../share/tarvo (content/ and fonts/), so the installed copy plays with no checkout around it;
// a binary in the build tree falls back to the checkout it was built from.

#include <filesystem>
#include <string>

namespace Tarvo {

// The folder of the running binary, or empty where the system cannot tell.
std::filesystem::path ExecutableFolder();
// The installed data folder of the running binary (it holds content/scenes.json), or empty.
std::filesystem::path InstalledDataFolder();
// The content folder when none is given: $TARVO_CONTENT, else the installed content, else the
// checkout's.
std::string DefaultContentFolder();
// The game's own font folder when it is installed with one, else empty (the system's fonts).
std::string DefaultFontFolder();

}  // namespace Tarvo

#pragma once
// The persistent data folder: $XDG_DATA_HOME/tarvo, else ~/.local/share/tarvo, or the folder given
// with --data-dir. Created when first asked for. The choice and the write listener belong to the
// current world (World::Current()); main thread only.

#include <filesystem>
#include <functional>

namespace eng {

class Storage {
public:
    // The folder, created if missing. A folder that cannot be created is logged once and still returned.
    static std::filesystem::path DataFolder();
    static void SetDataFolder(std::filesystem::path folder);
    static std::filesystem::path DefaultDataFolder();

    // Told after a file of the data folder was written in full; where the folder is a copy of slower
    // storage (the browser's), the listener copies it back. One listener; empty removes it.
    static void SetWriteListener(std::function<void()> listener);
    static void NotifyWritten();
};

}  // namespace eng

#pragma once
// The persistent data folder: $XDG_DATA_HOME/tarvo, else ~/.local/share/tarvo, or the folder given
// with --data-dir. Created when first asked for.

#include <filesystem>

namespace eng {

class Storage {
public:
    // The folder, created if missing. A folder that cannot be created is logged once and still returned.
    static std::filesystem::path DataFolder();
    static void SetDataFolder(std::filesystem::path folder);
    static std::filesystem::path DefaultDataFolder();
};

}  // namespace eng

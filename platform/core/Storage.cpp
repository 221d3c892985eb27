/*
 * Works out which folder holds the data files and passes on word of finished writes. Both settings
 * sit in one Folder per world, so they must be set while the same world is current as when they
 * are read. Until a folder is chosen, DataFolder works out the default again on each call.
 */
#include "platform/core/Storage.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace eng {

namespace {
// Per world: a test's world, or a second world beside the game, keeps its files apart.
struct Folder {
    std::optional<std::filesystem::path> chosen;
    std::function<void()> writeListener;
};
Folder& State() {
    return World::Current().Local<Folder>();
}
}  // namespace

std::filesystem::path Storage::DefaultDataFolder() {
    // A variable set to an empty string counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tarvo";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tarvo";
    return std::filesystem::current_path() / "tarvo-data";
}

void Storage::SetDataFolder(std::filesystem::path folder) {
    State().chosen = std::move(folder);
}

void Storage::SetWriteListener(std::function<void()> listener) {
    State().writeListener = std::move(listener);
}

void Storage::NotifyWritten() {
    if (Folder& state = State(); state.writeListener) state.writeListener();
}

std::filesystem::path Storage::DataFolder() {
    const Folder& state = State();
    std::filesystem::path folder = state.chosen ? *state.chosen : DefaultDataFolder();
    // With an error_code these calls report failure through ec instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            Log::Warning("storage", "cannot create the data folder " + folder.string() + ": " + ec.message());
    }
    return folder;
}

}  // namespace eng

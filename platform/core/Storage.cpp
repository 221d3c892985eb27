#include "platform/core/Storage.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/core/Log.h"

namespace eng {

namespace {
std::optional<std::filesystem::path>& Override() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

std::function<void()>& WriteListener() {
    static std::function<void()> listener;
    return listener;
}
}  // namespace

std::filesystem::path Storage::DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tarvo";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tarvo";
    return std::filesystem::current_path() / "tarvo-data";
}

void Storage::SetDataFolder(std::filesystem::path folder) {
    Override() = std::move(folder);
}

void Storage::SetWriteListener(std::function<void()> listener) {
    WriteListener() = std::move(listener);
}

void Storage::NotifyWritten() {
    if (WriteListener()) WriteListener()();
}

std::filesystem::path Storage::DataFolder() {
    std::filesystem::path folder = Override() ? *Override() : DefaultDataFolder();
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            Log::Warning("storage", "cannot create the data folder " + folder.string() + ": " + ec.message());
    }
    return folder;
}

}  // namespace eng

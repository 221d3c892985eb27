/*
 * Locates the game's content and font folders, starting from the running binary's own path as
 * Linux's /proc gives it. A lookup that fails yields an empty path instead of an error, and the
 * caller takes that as its cue to fall back. Nothing is cached.
 */
#include "app/GameFiles.h"

#include <cstdlib>
#include <system_error>

// The data folder relative to the binary's folder, as the install lays them out.
#ifndef TARVO_INSTALLED_DATA_FROM_BIN
#define TARVO_INSTALLED_DATA_FROM_BIN "../share/tarvo"
#endif
#ifndef TARVO_DEFAULT_CONTENT_DIR
#define TARVO_DEFAULT_CONTENT_DIR "content"
#endif

namespace Tarvo {

namespace fs = std::filesystem;

fs::path ExecutableFolder() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path{} : self.parent_path();
}

fs::path InstalledDataFolder() {
    fs::path bin = ExecutableFolder();
    if (bin.empty()) return {};
    std::error_code error;
    // With the default setting, a binary in /opt/t/bin gives /opt/t/share/tarvo. The ".." is
    // resolved as text only, so symlinks on the way are not followed.
    fs::path data = (bin / TARVO_INSTALLED_DATA_FROM_BIN).lexically_normal();
    return fs::exists(data / "content" / "scenes.json", error) ? data : fs::path{};
}

std::string DefaultContentFolder() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("TARVO_CONTENT"); env && *env) return env;
    if (fs::path data = InstalledDataFolder(); !data.empty()) return (data / "content").string();
    return TARVO_DEFAULT_CONTENT_DIR;
}

std::string DefaultFontFolder() {
    fs::path data = InstalledDataFolder();
    std::error_code error;
    return !data.empty() && fs::is_directory(data / "fonts", error) ? (data / "fonts").string() : "";
}

}  // namespace Tarvo

#pragma once
// A fresh persistent data folder for one test: made in the temporary folder, set as the game's data
// folder, and removed with everything in it when the test ends.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/Storage.h"

namespace test_support {

struct TempDataFolder {
    explicit TempDataFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path = pattern;
        eng::Storage::SetDataFolder(path);
    }
    ~TempDataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    std::filesystem::path path;
};

}  // namespace test_support

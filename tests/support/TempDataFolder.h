#pragma once
// A fresh persistent data folder for one test: made in the temporary folder, set as the data folder
// of the test's world, and removed with everything in it when the test ends. The world forgets it
// by itself when it goes.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/Storage.h"
#include "platform/core/World.h"

namespace test_support {

struct TempDataFolder {
    TempDataFolder(eng::World& world, const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path = pattern;
        world.MakeCurrent();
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

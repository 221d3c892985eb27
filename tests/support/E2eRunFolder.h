#pragma once
// A scratch folder for one whole-game run: its "data" subfolder is the game's data folder. The log stays
// off stderr; the folder goes with everything in it when the test ends. (Each run's world has a save
// of its own, fresh until the loader reads the file.)

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/Log.h"

namespace test_support {

struct E2eRunFolder {
    explicit E2eRunFolder(const std::string& prefix) {
        eng::Log::SetEchoToStderr(false);
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path = pattern;
        std::filesystem::create_directories(path / "data");
    }
    ~E2eRunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        eng::Log::SetEchoToStderr(true);
    }
    E2eRunFolder(const E2eRunFolder&) = delete;
    E2eRunFolder& operator=(const E2eRunFolder&) = delete;

    std::filesystem::path path;
};

}  // namespace test_support

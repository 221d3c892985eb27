#pragma once
// A scratch folder for one whole-game run: its "data" subfolder is the game's data folder. The log stays
// off stderr; the folder goes with everything in it when the test ends. (Each run's world has a save
// of its own, fresh until the loader reads the file.)

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "kit/GameData.h"
#include "kit/SaveFormat.h"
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
    // Stands the run's save file on `save` (a floor, keys...) before the game reads it.
    void WriteSave(const Brantik::GameData& save) const {
        auto bytes = Brantik::EncodeGameData(save);
        std::ofstream(path / "data" / "GameSave.s", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    E2eRunFolder(const E2eRunFolder&) = delete;
    E2eRunFolder& operator=(const E2eRunFolder&) = delete;

    std::filesystem::path path;
};

}  // namespace test_support

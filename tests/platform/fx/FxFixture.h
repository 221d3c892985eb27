#pragma once
// A world stepped in fixed real frames, and a throwaway content folder for loading tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace fx_test {

constexpr float kFrame = 0.05f;  // real seconds per test frame

class FxFixture : public ::testing::Test {
protected:
    eng::World world;

    void Frames(int count, float realDelta = kFrame) {
        for (int i = 0; i < count; ++i) world.Frame(realDelta);
    }
};

// A content folder under the temporary directory, removed again at the end of the test.
class ContentFolder {
public:
    ContentFolder() {
        static std::atomic<int> counter{0};
        root = std::filesystem::temp_directory_path() /
               ("tarvo_fx_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(root);
    }
    ~ContentFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::path file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::filesystem::path root;
};

}  // namespace fx_test

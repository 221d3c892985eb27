#pragma once
// A content folder, its library and a world, for tests of what the loader reports about a scene: a
// fixture writes its layers and templates, opens the library, then loads scenes of given objects and
// reads the warnings each load gave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/platform/core/CoreTestSupport.h"

namespace testsupport {

class LoaderWarningsTest : public ::testing::Test {
protected:
    LoaderWarningsTest() {
        eng::Log::SetEchoToStderr(false);
        content.Write("scenes.json", R"({"scenes": ["Main"]})");
    }
    ~LoaderWarningsTest() override { eng::Log::SetEchoToStderr(true); }

    // After the fixture has written its layers.json and templates.
    void OpenLibrary() {
        std::string error;
        EXPECT_TRUE(library.LoadIndex(error)) << error;
        world.SetContent(&library);
    }

    std::vector<std::string> LoadWarnings(const std::string& scene, const std::string& objects) {
        capture.Clear();
        content.Write("scenes/" + scene + ".json", R"({"objects": [)" + objects + "]}");
        EXPECT_NE(library.LoadScene(world, scene), nullptr);
        return capture.Warnings();
    }

    eng::LogCapture capture;
    coretest::TempContent content;
    eng::ContentLibrary library{content.root};
    eng::World world;
};

}  // namespace testsupport

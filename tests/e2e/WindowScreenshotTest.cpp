// The shipped game in a real window under a virtual display: the screenshot shows the floor and the
// main character where the camera puts them, and an OpenGL ES 3.0 context, as on a phone, draws the
// same picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/MainCharacter.h"
#include "kit/SaveManager.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

#include "tests/support/PngImage.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

struct Picture : test_support::PngImage {
    Rgb At(float vx, float vy) const {
        // Viewport coordinates from the bottom left; image rows from the top.
        int x = std::clamp(static_cast<int>(vx * static_cast<float>(width)), 0, width - 1);
        int y = std::clamp(static_cast<int>((1.0f - vy) * static_cast<float>(height)), 0, height - 1);
        const unsigned char* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
        return {p[0], p[1], p[2]};
    }
};

TEST(WindowScreenshotTest, TheLevelShowsItsFloorAndTheMainCharacterInBothContexts) {
    if (std::string(TARVO_WINDOW_BINARY).empty()) GTEST_SKIP() << "built without the window";
    bool hasDisplay = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    if (!hasDisplay && std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no display and no xvfb-run";
    fs::path folder = fs::temp_directory_path() / ("tarvo-shot-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "window");
    constexpr int kFrame = 20;
    auto shoot = [&](const std::string& context, Picture& picture) {
        fs::path png = folder / ("level" + context + ".png");
        fs::remove_all(folder / "window");
        std::string command = std::string(hasDisplay ? "" : "xvfb-run -a -s '-screen 0 1280x2048x24' ") +
                              TARVO_WINDOW_BINARY + " " + context + " --window-size 540x960 --screenshot " +
                              png.string() + " --at-frame " + std::to_string(kFrame) + " --data-dir " +
                              (folder / "window").string() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(test_support::ReadPng(png, picture));
        EXPECT_EQ(picture.width, 540);
        EXPECT_EQ(picture.height, 960);
    };
    Picture picture, es;
    shoot("", picture);
    shoot("--gles", es);
    if (HasFatalFailure()) return;

    // Where the camera puts the floor and the character, from the same frame of a headless run.
    eng::Log::SetEchoToStderr(false);
    CommandLine options;
    options.headless = true;
    options.dataDir = (folder / "headless").string();
    options.frames = kFrame;
    GameApp app;
    std::string error;
    ASSERT_TRUE(app.Start(options, error)) << error;
    app.RunHeadless();
    MainCharacter* mc = MainCharacter::Instance();
    ASSERT_NE(mc, nullptr);
    auto& brain = eng::CameraBrain::Of(app.World());
    // Below the arms the taunt's pose crosses over the chest.
    eng::Vec3 chest = brain.WorldToViewportPoint(mc->Body()->Center()->Position() + eng::Vec3{0, 0.12f, 0});
    eng::Vec3 floor = brain.WorldToViewportPoint({-2, 0, 6});
    eng::Log::SetEchoToStderr(true);

    Rgb shirt = picture.At(chest.x, chest.y);
    Rgb ground = picture.At(floor.x, floor.y);
    // The shirt is blue; the carpet a light blue-grey, darker than the sky and the walls.
    EXPECT_GT(shirt.b, shirt.r + 60) << shirt.r << "," << shirt.g << "," << shirt.b;
    EXPECT_GT(ground.r, 110);
    EXPECT_LT(ground.r, 235);
    EXPECT_GE(ground.b, ground.r);

    int distinct = 0;
    std::vector<bool> seen(1 << 15, false);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        int key = (picture.rgba[i] >> 3) << 10 | (picture.rgba[i + 1] >> 3) << 5 | (picture.rgba[i + 2] >> 3);
        if (!seen[static_cast<size_t>(key)]) seen[static_cast<size_t>(key)] = true, ++distinct;
    }
    EXPECT_GT(distinct, 40) << "the picture is not empty";

    // The ES context draws the same frame: drivers may round differently, no more.
    ASSERT_EQ(es.rgba.size(), picture.rgba.size());
    double total = 0;
    size_t far = 0;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            int d = std::abs(int(picture.rgba[i + c]) - int(es.rgba[i + c]));
            total += d;
            worst = std::max(worst, d);
        }
        far += worst > 32;
    }
    const size_t pixels = picture.rgba.size() / 4;
    EXPECT_LT(total / double(pixels * 3), 1.5) << "mean difference per channel";
    EXPECT_LT(far, pixels / 200) << "pixels that differ clearly";
    fs::remove_all(folder);
}

}  // namespace
}  // namespace Tarvo

// The shipped game in a window, touched as a phone touches: SDL's finger events reach the game
// through the window backend, start the level, and --record writes them down as an input script.
// Runs on SDL's offscreen video driver: no display needed.

#include <gtest/gtest.h>

#ifdef TARVO_HAS_WINDOW_BACKEND

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/InputScript.h"
#include "kit/SaveManager.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/support/E2eRunFolder.h"

namespace Tarvo {
namespace {

void PushFinger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 5;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

TEST(WindowTouchTest, AFingerTapStartsTheFloorAndTheRecordingHasIt) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    test_support::E2eRunFolder folder("tarvo-touch");
    {
        // The run's world first: the window tells it its size.
        GameApp app;
        eng::SdlBackend backend;
        eng::BackendOptions backendOptions;
        backendOptions.audio = false;
        backendOptions.haptics = false;
        backendOptions.window.vsync = false;
        if (!backend.Open(backendOptions)) GTEST_SKIP() << "no OpenGL context on SDL's offscreen driver";
        CommandLine options;
        options.dataDir = (folder.path / "data").string();
        options.recordFile = (folder.path / "touch.txt").string();
        options.eventsFile = (folder.path / "events.jsonl").string();
        std::string error;
        ASSERT_TRUE(app.Start(options, error)) << error;
        // Tap the middle of the start screen at frame 10, a drag-free touch of two frames.
        for (int frame = 0; frame < 40; ++frame) {
            app.BeginInput();
            if (frame == 10) PushFinger(SDL_FINGERDOWN, 0.5f, 0.5f);
            if (frame == 12) PushFinger(SDL_FINGERUP, 0.5f, 0.5f);
            backend.PollEvents();
            app.Step(1.0f / 60.0f);
        }
        app.Quit();
    }
    unsetenv("SDL_VIDEODRIVER");

    std::ifstream in(folder.path / "events.jsonl");
    long started = -1;
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["event"] == "game_start") started = e["frame"];
    }
    EXPECT_GE(started, 10) << "the tap starts the game, not anything before it";

    std::string error;
    auto recording = InputScript::Load((folder.path / "touch.txt").string(), error);
    ASSERT_TRUE(recording) << error;
    ASSERT_EQ(recording->Events().size(), 2u);
    const ScriptEvent& down = recording->Events()[0];
    EXPECT_EQ(down.kind, ScriptEvent::Kind::Down);
    EXPECT_FLOAT_EQ(down.x, 270);
    EXPECT_FLOAT_EQ(down.y, 480);
    EXPECT_NEAR(down.time, 10.0 / 60, 1e-5);
    EXPECT_EQ(recording->Events()[1].kind, ScriptEvent::Kind::Up);
    EXPECT_NEAR(recording->Events()[1].time, 12.0 / 60, 1e-5);
}

}  // namespace
}  // namespace Tarvo

#endif

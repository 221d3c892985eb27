#pragma once
// The game in a window, one frame at a time: the SDL backend feeds input and draws what the world's
// render service builds. The desktop loops over Frame(); the browser calls it once per animation
// frame, since a page may not block.

#include <chrono>
#include <memory>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/GameFiles.h"
#include "app/PerformanceOverlay.h"
#include "platform/sdl/AdaptiveSceneScale.h"
#include "platform/sdl/SdlBackend.h"

namespace Tarvo {

class WindowSession {
public:
    WindowSession() = default;
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Opens the window (its size from the command line, the rest from `backendOptions`) and starts
    // the game. False with the process exit code in `exitCode`.
    bool Open(const CommandLine& options, int& exitCode, eng::BackendOptions backendOptions = {});
    // One frame: input, the world's frame, the picture. False once the run is over (quit, screenshot
    // written, --frames or --seconds reached, measurement done).
    bool Frame();
    // The game's own quit (it saves); returns the exit code. Safe to call twice.
    int Close();

    long FramesRun() const { return app.FramesRun(); }
    eng::SdlBackend& Backend() { return backend; }

private:
    CommandLine options;
    eng::SdlBackend backend;
    GameApp app;
    bool open = false;
    bool quit = false;
    bool audioPulling = false;
    long screenshotFrame = -1;
    int exitCode = 0;
    std::chrono::steady_clock::time_point last, benchStart;
    PerformanceOverlay overlay;
    eng::AdaptiveSceneScale adaptiveScale;
    bool scaleAdapts = false;
    double sceneScaleSum = 0;
    long framesShown = 0;
    long long drawCallsSum = 0, trianglesSum = 0;
    int trianglesMax = 0;
    long allocationsBefore = 0;
};

}  // namespace Tarvo

// Opens the window and draws the sample office until the window closes. With `--screenshot FILE` it
// draws a few frames, writes the last one as a PNG and exits; `--size WxH` sets the window size,
// `--no-shadows` turns the light's shadows off.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Input.h"
#include "platform/core/World.h"
#include "platform/sdl/SampleOffice.h"
#include "platform/sdl/SdlBackend.h"

int main(int argc, char** argv) {
    std::string screenshot;
    bool shadows = true;
    eng::BackendOptions options;
    options.audio = false;
    options.haptics = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (!std::strcmp(argv[i], "--no-shadows")) {
            shadows = false;
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options.window.width, &options.window.height) != 2) {
                std::fprintf(stderr, "tarvo_render_demo: --size wants WIDTHxHEIGHT\n");
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "usage: tarvo_render_demo [--screenshot FILE] [--size WxH] [--no-shadows]\n");
            return 2;
        }
    }
    if (!screenshot.empty()) options.window.vsync = false;
    // The window feeds its size and input to a world; the demo draws without objects.
    eng::World world;
    eng::SdlBackend backend;
    if (!backend.Open(options)) return 1;
    bool quit = false;
    backend.SetAppEventHandler([&](eng::AppEvent e) { quit = quit || e == eng::AppEvent::Quit; });

    eng::MeshLibrary meshes;
    eng::RenderFrame frame;
    Uint64 start = SDL_GetPerformanceCounter();
    for (int n = 0; !quit; ++n) {
        eng::Input::BeginFrame();
        backend.PollEvents();
        float seconds =
            static_cast<float>(SDL_GetPerformanceCounter() - start) / SDL_GetPerformanceFrequency();
        eng::SampleOfficeOptions scene;
        scene.width = backend.Width();
        scene.height = backend.Height();
        scene.time = screenshot.empty() ? seconds : 0.4f;
        eng::BuildSampleOffice(frame, scene);
        if (!shadows) frame.light.shadowStrength = 0;
        backend.Render(frame, meshes);
        // The third frame: the text cache and the buffers have settled by then.
        if (!screenshot.empty() && n == 2) {
            bool ok = backend.SaveScreenshot(screenshot);
            std::printf("%s %s (%dx%d, %d draw calls)\n", ok ? "wrote" : "could not write",
                        screenshot.c_str(), backend.Width(), backend.Height(), backend.DrawCalls());
            return ok ? 0 : 1;
        }
        backend.Present();
    }
    return 0;
}

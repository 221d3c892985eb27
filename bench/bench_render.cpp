// Frames per second of a level-sized frame (a few hundred meshes, characters, particles, UI) drawn by
// the window backend at the default window size and at a phone's full size, as ratios to 60 Hz,
// and the draw calls per frame. Without a DISPLAY it runs itself again under xvfb-run, which gives
// Mesa's software renderer. Ends with the figure lines fps_ratio_540x960, fps_ratio_1080x1920 and
// draw_calls.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(TARVO_HAS_WINDOW_BACKEND)

#include <SDL.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/sdl/SampleOffice.h"
#include "platform/sdl/SdlBackend.h"

namespace {

eng::SdlBackend* gBackend = nullptr;
eng::MeshLibrary* gMeshes = nullptr;
double gFps[2] = {0, 0};
int gDrawCalls = 0;
int gMeshDraws = 0;

bool Resize(int width, int height) {
    SDL_SetWindowSize(gBackend->Window().Handle(), width, height);
    // The size change arrives as an event; a few polls let the window and Screen catch up.
    for (int i = 0; i < 20 && (gBackend->Width() != width || gBackend->Height() != height); ++i) {
        SDL_Delay(10);
        gBackend->PollEvents();
    }
    return gBackend->Width() == width && gBackend->Height() == height;
}

void DrawLevel(benchmark::State& state, int width, int height, int slot) {
    if (!Resize(width, height)) {
        state.SkipWithError("the window could not take the size");
        return;
    }
    eng::RenderFrame frame;
    eng::SampleOfficeOptions options;
    options.deskRows = 28;
    options.enemies = 10;
    options.particles = 300;
    options.width = width;
    options.height = height;
    eng::BuildSampleOffice(frame, options);
    for (int i = 0; i < 3; ++i) {  // shaders, buffers and text textures settle first
        gBackend->Render(frame, *gMeshes);
        gBackend->Present();
    }
    auto start = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    for (auto _ : state) {
        gBackend->PollEvents();
        gBackend->Render(frame, *gMeshes);
        gBackend->Present();
        ++frames;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gFps[slot] = seconds > 0 ? frames / seconds : 0;
    gDrawCalls = gBackend->DrawCalls();
    gMeshDraws = gBackend->Stats().meshDraws;
    state.counters["fps"] = gFps[slot];
    state.counters["draw_calls"] = gDrawCalls;
    state.counters["meshes"] = gMeshDraws;
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
            std::printf("bench_render: no DISPLAY and no xvfb-run; nothing measured\n");
            return 0;
        }
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return 1;
        // Tall enough for the phone-sized window.
        std::string command = "xvfb-run -a -s '-screen 0 1200x2000x24' '" + std::string(self) + "'";
        for (int i = 1; i < argc; ++i) command += " '" + std::string(argv[i]) + "'";
        return std::system(command.c_str()) == 0 ? 0 : 1;
    }
    eng::Log::SetEchoToStderr(false);
    eng::SdlBackend backend;
    eng::BackendOptions options;
    options.audio = false;
    options.haptics = false;
    options.window.vsync = false;  // measure the renderer, not the display's refresh
    if (!backend.Open(options)) return 1;
    eng::MeshLibrary meshes;
    gBackend = &backend;
    gMeshes = &meshes;

    benchmark::RegisterBenchmark("render_level/540x960",
                                 [](benchmark::State& s) { DrawLevel(s, 540, 960, 0); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("render_level/1080x1920",
                                 [](benchmark::State& s) { DrawLevel(s, 1080, 1920, 1); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("mesh draws per frame %d\n", gMeshDraws);
    std::printf("figure fps_ratio_540x960 %.3f\n", gFps[0] / 60.0);
    std::printf("figure fps_ratio_1080x1920 %.3f\n", gFps[1] / 60.0);
    std::printf("figure draw_calls %d\n", gDrawCalls);
    return 0;
}

#else

int main() {
    std::printf(
        "bench_render: built without the window backend (tarvo_platform_sdl not linked); nothing measured\n");
    return 0;
}

#endif

#include "app/WindowSession.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "kit/PlayerSettings.h"
#include "platform/core/Haptics.h"
#include "platform/core/HeapCount.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Storage.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/ParticleService.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/graphics/RenderService.h"

namespace Tarvo {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kLoadWhileTheWindowOpens = false;  // a page without threads does one after the other
#else
constexpr bool kLoadWhileTheWindowOpens = true;
#endif

// Particles join the frame as camera-facing quads.
void DrawParticles(eng::World& world, eng::RenderFrame& frame) {
    auto* particles = world.FindService<eng::ParticleService>();
    if (!particles) return;
    for (eng::ParticleSystemComponent* ps : particles->Systems()) {
        if (ps->drawnOnCanvas) continue;
        auto positions = ps->Positions();
        auto colors = ps->Colors();
        auto sizes = ps->Sizes();
        for (size_t i = 0; i < positions.size(); ++i)
            frame.particles.push_back({positions[i], i < sizes.size() ? sizes[i] : 0.1f,
                                       i < colors.size() ? colors[i] : eng::Color::White()});
    }
}
}  // namespace

WindowSession::~WindowSession() {
    Close();
}

bool WindowSession::Open(const CommandLine& opts, int& code, eng::BackendOptions backendOptions) {
    options = opts;
    backendOptions.window.width = options.windowWidth;
    backendOptions.window.height = options.windowHeight;
    // Frame-rate measurement runs unthrottled.
    backendOptions.window.vsync = !options.benchFrames;
    backendOptions.window.gles = options.gles;
    backendOptions.fontFolder = DefaultFontFolder();
    // Beside the save; the folder is the one the game is about to use.
    backendOptions.pictureCacheFile = ((options.dataDir.empty() ? eng::Storage::DefaultDataFolder()
                                                                : std::filesystem::path(options.dataDir)) /
                                       "pictures.cache")
                                          .string();
    std::string error;
    bool windowOpen = false, started = false;
    if (kLoadWhileTheWindowOpens) {
        // The game loads on another thread while the window, its context and the renderer start:
        // only the drawing needs this one. Until the window tells its own size the game sees the
        // asked one; the window touches nothing of the game's meanwhile.
        eng::Screen::SetSize(eng::Screen::GameWidthFor(options.windowWidth, options.windowHeight),
                             options.windowHeight);
        backendOptions.window.holdGameSize = true;
        std::thread loader([&] { started = app.Start(options, error); });
        {
            eng::Log::SinksMutedOnThisThread beforeTheGameIsUp;
            windowOpen = backend.Open(backendOptions);
        }
        loader.join();
        app.World().MakeCurrent();
        if (windowOpen) backend.Window().TellGameSize();
    } else {
        windowOpen = backend.Open(backendOptions);
        started = windowOpen && app.Start(options, error);
    }
    if (!windowOpen) {
        std::fprintf(stderr, "tarvo: no window could be opened (no display?); run it with --headless\n");
        code = 2;
        return false;
    }
    if (!started) {
        std::fprintf(stderr, "tarvo: %s\n", error.c_str());
        code = 2;
        return false;
    }
    open = true;
    // A fullscreen player gets fullscreen again; pictures and measurements keep the asked size.
    if (Brantik::PlayerSettings::Current().fullscreen && options.screenshotFile.empty() &&
        !options.benchFrames && !backend.Window().Fullscreen())
        backend.Window().ToggleFullscreen();
    eng::World& world = app.World();
    eng::RenderService& render = eng::RenderService::Of(world);
    render.SetBuiltEachFrame(true);
    render.AddContributor(&backend, [this, &world](eng::RenderFrame& frame) {
        DrawParticles(world, frame);
        overlay.Draw(frame, backend.Window().GameWidth(), backend.Height());
    });
    eng::AudioService& audio = world.GetService<eng::AudioService>();
    // Found while the first frames draw; until it pulls, the mix runs silent as headless.
    backend.StartAudio([&audio](float* stereo, int frames) { audio.Mixer().Mix(stereo, frames); });
    eng::Haptics::SetOutput([this](eng::HapticKind kind) { backend.PlayHaptic(kind); });

    backend.SetAppEventHandler([this](eng::AppEvent e) {
        switch (e) {
            case eng::AppEvent::Paused:
                app.Pause(true);
                break;
            case eng::AppEvent::Resumed:
                app.Pause(false);
                break;
            case eng::AppEvent::Quit:
                quit = true;
                break;
        }
    });

    screenshotFrame = options.screenshotFile.empty() ? -1 : options.screenshotFrame.value_or(60);
    // Screenshots must not depend on the machine: full resolution unless a scale is asked for.
    scaleAdapts = !options.sceneScale && options.screenshotFile.empty();
    backend.SetSceneScale(options.sceneScale.value_or(1.0f));
    last = benchStart = std::chrono::steady_clock::now();
    allocationsBefore = eng::HeapAllocationCount().load(std::memory_order_relaxed);
    return true;
}

bool WindowSession::Frame() {
    if (!open || quit || GameApp::QuitRequested()) return false;
    eng::World& world = app.World();
    eng::RenderService& render = eng::RenderService::Of(world);
    if (!audioPulling && backend.AudioStarted()) {
        eng::AudioService::Of(world).SetDevicePulling(true);
        audioPulling = true;
    }
    app.BeginInput();
    backend.PollEvents();
    // The window turned itself; the setting follows for the next start.
    if (eng::Input::KeyDown(eng::Key::F11))
        Brantik::PlayerSettings::SetFullscreen(backend.Window().Fullscreen());
    if (eng::Input::KeyDown(eng::Key::F3)) overlay.Toggle();
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (framesShown > 0) {
        const eng::RenderStats& stats = backend.Stats();
        long allocations = eng::HeapAllocationCount().load(std::memory_order_relaxed);
        overlay.Add(
            {dt, stats.drawCalls, stats.triangles, allocations - allocationsBefore, backend.SceneScale()});
        sceneScaleSum += backend.SceneScale();
        drawCallsSum += stats.drawCalls;
        trianglesSum += stats.triangles;
        trianglesMax = std::max(trianglesMax, stats.triangles);
        allocationsBefore = allocations;
        if (scaleAdapts) backend.SetSceneScale(adaptiveScale.AddFrame(dt));
    }
    ++framesShown;
    // Screenshots and measurements step fixed frames so the picture does not depend on the machine.
    if (screenshotFrame > 0 || options.benchFrames || dt <= 0.0f) dt = 1.0f / 60.0f;
    dt = std::min(dt, 0.1f);
    app.Step(dt);
    backend.Render(render.Frame(), render.Meshes());
    if (screenshotFrame > 0 && app.FramesRun() >= screenshotFrame) {
        if (!backend.SaveScreenshot(options.screenshotFile)) {
            std::fprintf(stderr, "tarvo: cannot write the screenshot %s\n", options.screenshotFile.c_str());
            exitCode = 1;
        }
        return false;
    }
    backend.Present();
    // The start-up benchmark times this line's arrival: exec to the first frame shown, without the
    // quit and the teardown that follow.
    if (options.benchFrames && framesShown == 1) {
        std::puts("first frame shown");
        std::fflush(stdout);
    }
    if (options.benchFrames && app.FramesRun() >= options.benchFrameCount) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - benchStart).count();
        double fps = static_cast<double>(app.FramesRun()) / seconds;
        double frames = static_cast<double>(std::max(framesShown - 1, 1L));
        std::printf(
            "figure fps_ratio_%dx%d %.3f\nfigure draw_calls %.0f\nfigure triangles %.0f\n"
            "figure triangles_max %d\nfigure scene_scale_mean %.3f\n",
            backend.Width(), backend.Height(), fps / 60.0, static_cast<double>(drawCallsSum) / frames,
            static_cast<double>(trianglesSum) / frames, trianglesMax, sceneScaleSum / frames);
        return false;
    }
    if (options.frames && app.FramesRun() >= *options.frames) return false;
    if (options.seconds && app.RealTimeRun() >= *options.seconds) return false;
    return !quit && !GameApp::QuitRequested();
}

int WindowSession::Close() {
    if (!open) return exitCode;
    open = false;
    app.Quit();
    eng::Haptics::SetOutput({});
    eng::RenderService::Of(app.World()).RemoveContributors(&backend);
    return exitCode;
}

}  // namespace Tarvo

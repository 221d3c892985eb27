#pragma once
// The window backend in one place: window and input, renderer, screenshots, sound out, haptics.
// A frame goes: Input::BeginFrame(); PollEvents(); (the engine updates and fills a RenderFrame);
// Render(frame, meshes); optionally SaveScreenshot(path); Present(). Main thread only.

#include <string>
#include <vector>

#include "platform/render/MeshLibrary.h"
#include "platform/render/RenderFrame.h"
#include "platform/sdl/AudioOut.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/RumbleDevice.h"
#include "platform/sdl/SdlWindow.h"

namespace eng {

struct BackendOptions {
    WindowOptions window;
    bool audio = true;
    bool haptics = true;
    int shadowMapSize = 1024;      // texels a side
    std::string fontFolder;        // the game's own font folder, if it has one
    std::string pictureCacheFile;  // where the baked pictures are kept between starts, if anywhere
};

class SdlBackend {
public:
    SdlBackend() = default;
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Window, context and renderer; false if any fails (a missing display is said on stderr).
    // Audio and haptics are optional: their absence is logged and the backend goes on.
    bool Open(const BackendOptions& options = {});
    void Close();

    void SetAppEventHandler(std::function<void(AppEvent)> handler) {
        window.SetAppEventHandler(std::move(handler));
    }
    void PollEvents() { window.PollEvents(); }
    void Render(const RenderFrame& frame, const MeshLibrary& meshes);
    // Writes the frame drawn by the last Render as a PNG; call before Present.
    bool SaveScreenshot(const std::string& path);
    // The last rendered frame's pixels, RGBA, top row first; call before Present.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    void Present() { window.Present(); }
    // The 3D pass's share of the resolution (GlRenderer::SetSceneScale); 1 before the backend is open.
    void SetSceneScale(float scale) {
        if (renderer) renderer->SetSceneScale(scale);
    }
    float SceneScale() const { return renderer ? renderer->SceneScale() : 1.0f; }

    // Starts looking for a sound device that will pull from `mixer` (logged once if there is none);
    // AudioStarted says when it pulls.
    void StartAudio(AudioOut::Mixer mixer);
    // Main thread, once a frame: true once the device pulls.
    bool AudioStarted() { return audio.Started(); }
    void PlayHaptic(HapticKind kind) { haptics.Play(kind); }

    int DrawCalls() const { return renderer ? renderer->Stats().drawCalls : 0; }
    // All zero before the backend is open.
    const RenderStats& Stats() const { return renderer ? renderer->Stats() : kNoStats; }
    int Width() const { return window.DrawableWidth(); }
    int Height() const { return window.DrawableHeight(); }
    SdlWindow& Window() { return window; }

private:
    static inline const RenderStats kNoStats{};
    SdlWindow window;
    std::unique_ptr<GlRenderer> renderer;  // lives inside the window's context
    AudioOut audio;
    RumbleDevice haptics;
    bool wantAudio = true;
    std::vector<std::uint8_t> pixels;
};

}  // namespace eng

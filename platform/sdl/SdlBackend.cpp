/*
 * Ties the window, the renderer, audio and haptics into one start, one frame path and one
 * shutdown. Open makes the window first because the renderer works inside its GL context, and
 * Close drops the renderer before that window. Render hands the window's sizes to the renderer,
 * and SaveScreenshot reads the same frame back into a buffer kept between calls.
 */
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/image/PngFile.h"

namespace eng {

SdlBackend::~SdlBackend() {
    Close();
}

bool SdlBackend::Open(const BackendOptions& options) {
    // A second Open starts from nothing, so the old renderer is gone before its window is
    // replaced.
    Close();
    if (!window.Open(options.window)) return false;
    renderer = std::make_unique<GlRenderer>();
    renderer->SetShadowMapSize(options.shadowMapSize);
    renderer->SetFontFolder(options.fontFolder);
    renderer->SetPictureCacheFile(options.pictureCacheFile);
    if (!renderer->Init()) {
        std::fprintf(stderr, "tarvo: the renderer could not start on this display (see the log above)\n");
        Close();
        return false;
    }
    wantAudio = options.audio;
    if (options.haptics) haptics.Open();
    return true;
}

void SdlBackend::Close() {
    audio.Close();
    haptics.Close();
    renderer.reset();  // before the context goes
    window.Close();
}

void SdlBackend::Render(const RenderFrame& frame, const MeshLibrary& meshes) {
    if (!renderer) return;
    renderer->SetLetterbox(window.GameX(), window.DrawableWidth());
    renderer->Render(frame, meshes, window.GameWidth(), window.DrawableHeight());
}

bool SdlBackend::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    // False before Open and after Close, when there is no renderer; the outputs are then left
    // untouched.
    return renderer && renderer->ReadPixels(rgba, width, height);
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    int width = 0, height = 0;
    if (!ReadPixels(pixels, width, height)) {
        Log::Warning("render", "screenshot " + path + ": the frame could not be read back");
        return false;
    }
    std::string error;
    if (WritePng(path, pixels, width, height, false, error)) return true;
    Log::Warning("render", "screenshot " + error);
    return false;
}

void SdlBackend::StartAudio(AudioOut::Mixer mixer) {
    // With audio switched off in the options the mixer is simply dropped and no device is opened.
    if (!wantAudio) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads opens it at once.
    audio.Open(std::move(mixer));
#else
    audio.OpenInBackground(std::move(mixer));
#endif
}

}  // namespace eng

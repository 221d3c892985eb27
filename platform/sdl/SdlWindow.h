#pragma once
// The game's window on SDL2 with an OpenGL 3.3 core context, or an OpenGL ES 3.0 one as on a phone:
// portrait by default, resizable,
// high-density aware, F11 for fullscreen. Turns mouse and touch into the primary pointer and keys
// R, T, E, M into Input, reports the drawable size to Screen, and tells the caller when the app is
// paused, resumed or asked to quit. Main thread only.

#include <functional>

struct SDL_Window;
typedef void* SDL_GLContext;
union SDL_Event;

namespace eng {

enum class AppEvent { Paused, Resumed, Quit };

struct WindowOptions {
    int width = 540;  // window size in screen units (points); the drawable may be denser
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    bool gles = false;  // an OpenGL ES 3.0 context instead of desktop 3.3 core
    const char* title = "Tarvo";
    // Open leaves Screen and the density alone, for a game loading on another thread meanwhile;
    // TellGameSize hands the size over once it is done.
    bool holdGameSize = false;
};

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window and makes its context current. Without a display it says so in one line on
    // standard error and returns false.
    bool Open(const WindowOptions& options);
    void Close();
    bool IsOpen() const { return window != nullptr; }

    // Called from PollEvents for each app event; set it before polling.
    void SetAppEventHandler(std::function<void(AppEvent)> handler) { onAppEvent = std::move(handler); }
    // Handles every waiting event; call once per frame after Input::BeginFrame.
    void PollEvents();
    // Shows the frame drawn since the last swap (waits for vsync when on).
    void Present();
    void ToggleFullscreen();
    // After an Open that held the game's size: Screen gets the drawable size now, and every change
    // from here on. The density stays what the game has (a loading game resets it).
    void TellGameSize();

    int DrawableWidth() const { return drawableWidth; }
    // The game keeps to 9:16 at most: a wider window shows it in the middle between black bars.
    // Screen and the pointer see only this area.
    int GameX() const { return gameX; }
    int GameWidth() const { return gameWidth; }
    int DrawableHeight() const { return drawableHeight; }
    bool Fullscreen() const { return fullscreen; }
    // True when the context is OpenGL ES.
    bool Gles() const { return gles; }
    SDL_Window* Handle() const { return window; }

private:
    void HandleEvent(const SDL_Event& event);
    void UpdateSize();
    void Emit(AppEvent event);

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::function<void(AppEvent)> onAppEvent;
    int windowWidth = 0, windowHeight = 0;
    int drawableWidth = 0, drawableHeight = 0;
    int gameX = 0, gameWidth = 0;
    bool fullscreen = false;
    bool gles = false;
    bool paused = false;
    bool gameSizeHeld = false;
    long long primaryFinger = -1;  // the touch that drives the pointer, -1 when none
    bool mouseDown = false;
};

}  // namespace eng

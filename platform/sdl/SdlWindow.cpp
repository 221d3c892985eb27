/*
 * Opens a window with a GL context and turns its events into calls on Input, Screen and the
 * owner's app event handler. PollEvents drains SDL's queue through HandleEvent, which sends pause,
 * resume and quit out through Emit and size changes to UpdateSize. UpdateSize refreshes the
 * window, drawable and game-area sizes together, and HandleEvent reads those same fields to place
 * the pointer, so they must be current before a pointer event is converted. Open has to succeed
 * before events or fullscreen changes are handled.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace eng {

SdlWindow::~SdlWindow() {
    Close();
}

// A step that fails undoes the earlier ones before returning false, so a failed Open leaves no
// window or context behind. An open window must be closed first, since the handles are overwritten
// here.
bool SdlWindow::Open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tarvo: no display available (%s)\n", SDL_GetError());
        return false;
    }
    // The shaders keep to the ES 3.0 subset, so a phone's context and the desktop's both serve.
    const char* wanted = options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    // SDL reads these attributes while it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are handled as touches, not mouse twice

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                              options.height, flags);
    if (!window) {
        std::fprintf(stderr, "tarvo: no display available (%s)\n", SDL_GetError());
        // Close leaves the subsystem alone when there is no window, so the init above is balanced
        // by hand here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "tarvo: no %s context on this display (%s)\n", wanted, SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // Asks the context what it really is, which needs it to be current already.
    gles = !epoxy_is_desktop_gl();
    // epoxy gives the version as ten times the major plus the minor. ES 3.2 gives 32 and passes
    // the floor of 30; desktop 3.2 gives 32 too but falls short of 33.
    if (gles != options.gles || epoxy_gl_version() < (gles ? 30 : 33)) {
        std::fprintf(stderr, "tarvo: the display offers %s %d.%d, %s is needed\n",
                     gles ? "OpenGL ES" : "OpenGL", epoxy_gl_version() / 10, epoxy_gl_version() % 10, wanted);
        Close();
        return false;
    }
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        Log::Info("window", std::string("no vsync: ") + SDL_GetError());
    fullscreen = options.fullscreen;
    // Must be set before UpdateSize, which checks it to decide whether Screen and the density are
    // told now.
    gameSizeHeld = options.holdGameSize;
    UpdateSize();
    Log::Info("window", std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
                            " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

// Works on a half-opened window and when called twice, as each handle is checked and then cleared.
// The context goes before the window it belongs to.
void SdlWindow::Close() {
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    if (window) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    window = nullptr;
}

void SdlWindow::UpdateSize() {
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // Portrait layouts hold up to 9:16; anything wider is letterboxed.
    gameWidth = Screen::GameWidthFor(drawableWidth, drawableHeight);
    // The two bars share the spare width: a 1920x1280 drawable holds a game 720 wide, so gameX is
    // (1920 - 720) / 2 = 600.
    gameX = (drawableWidth - gameWidth) / 2;
    // The fields above follow the window even while the size is held, so drawing and pointer
    // conversion stay right; only Screen and the density wait.
    if (gameSizeHeld) return;
    Screen::SetSize(gameWidth, drawableHeight);
    // Input works in drawable pixels, so the display's density is scaled by the same factor.
    float scale = windowWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1.0f;
    float dpi = 0;
    int display = SDL_GetWindowDisplayIndex(window);
    // Falls back to 96 when the display reports no usable density. A 540 wide window with a 1080
    // wide drawable has scale 2, so Input then gets 192.
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0) dpi = 96.0f;
    Input::SetDpi(dpi * scale);
}

// Sends the sizes last measured by UpdateSize, so a resize that came while the size was held is
// not lost.
void SdlWindow::TellGameSize() {
    gameSizeHeld = false;
    Screen::SetSize(gameWidth, drawableHeight);
}

// The `paused` flag changes before the handler runs, and also when no handler is set. Quit is not
// filtered: it goes out each time.
void SdlWindow::Emit(AppEvent event) {
    // Focus loss and minimising often come together; the caller hears one pause and one resume.
    if (event == AppEvent::Paused) {
        if (paused) return;
        paused = true;
    } else if (event == AppEvent::Resumed) {
        if (!paused) return;
        paused = false;
    }
    if (onAppEvent) onAppEvent(event);
}

void SdlWindow::ToggleFullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateSize();
}

void SdlWindow::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

// Example: with a 960x640 window, a 1920x1280 drawable and gameX 600, a click at (480, 160) gives
// x = 480 * 2 - 600 = 360, the middle of the game, and y = (640 - 160) * 2 = 960. A point on the
// left bar comes out negative, one on the right bar beyond gameWidth.
void SdlWindow::HandleEvent(const SDL_Event& event) {
    // Window units to drawable pixels, origin at the bottom left.
    auto toPixelsX = [&](float x) { return (windowWidth > 0 ? x * drawableWidth / windowWidth : x) - gameX; };
    auto toPixelsY = [&](float y) {
        return windowHeight > 0 ? (windowHeight - y) * drawableHeight / windowHeight : y;
    };
    switch (event.type) {
        case SDL_QUIT:
            Emit(AppEvent::Quit);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            Emit(AppEvent::Paused);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Emit(AppEvent::Resumed);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    Emit(AppEvent::Paused);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    Emit(AppEvent::Resumed);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    UpdateSize();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            mouseDown = true;
            Input::FeedPointerDown(toPixelsX(event.button.x), toPixelsY(event.button.y));
            break;
        case SDL_MOUSEMOTION:
            // While a finger holds the pointer, mouse movement must not drag it elsewhere.
            if (event.motion.which == SDL_TOUCH_MOUSEID || primaryFinger >= 0) break;
            Input::FeedPointerMove(toPixelsX(event.motion.x), toPixelsY(event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after a left press seen here, so a button pressed outside the
            // window and let go inside feeds nothing.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mouseDown)
                break;
            mouseDown = false;
            Input::FeedPointerUp();
            break;
        // Touch positions are 0..1 of the window with y down; the first finger is the pointer.
        case SDL_FINGERDOWN:
            // Later fingers are ignored until the first one lifts. A finger already down does not
            // take over then, since only a new touch sets primaryFinger.
            if (primaryFinger >= 0) break;
            primaryFinger = event.tfinger.fingerId;
            Input::FeedPointerDown(event.tfinger.x * drawableWidth - gameX,
                                   (1.0f - event.tfinger.y) * drawableHeight);
            break;
        case SDL_FINGERMOTION:
            if (event.tfinger.fingerId != primaryFinger) break;
            Input::FeedPointerMove(event.tfinger.x * drawableWidth - gameX,
                                   (1.0f - event.tfinger.y) * drawableHeight);
            break;
        case SDL_FINGERUP:
            if (event.tfinger.fingerId != primaryFinger) break;
            primaryFinger = -1;
            Input::FeedPointerUp();
            break;
        case SDL_KEYDOWN:
            // SDL repeats key-down while a key is held; feeding only the first keeps a held F11
            // from flipping fullscreen back and forth.
            if (event.key.repeat) break;
            switch (event.key.keysym.sym) {
                case SDLK_r:
                    Input::FeedKey(Key::R);
                    break;
                case SDLK_t:
                    Input::FeedKey(Key::T);
                    break;
                case SDLK_e:
                    Input::FeedKey(Key::E);
                    break;
                case SDLK_m:
                    Input::FeedKey(Key::M);
                    break;
                case SDLK_F3:
                    Input::FeedKey(Key::F3);
                    break;
                case SDLK_F11:
                    ToggleFullscreen();
                    Input::FeedKey(Key::F11);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void SdlWindow::Present() {
    if (window) SDL_GL_SwapWindow(window);
}

}  // namespace eng

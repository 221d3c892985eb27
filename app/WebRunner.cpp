// The game in a browser page: the same window session as on the desktop, driven by the page's
// animation frames instead of a loop (a page may not block). The page (web/shell.html) mounts the
// browser's storage at the data folder before the game starts; each finished save is copied back.

#include <emscripten.h>

#include <cstdio>
#include <exception>

#include "app/WindowRunner.h"
#include "app/WindowSession.h"
#include "platform/core/Storage.h"

namespace Tarvo {

namespace {
// Lives as long as the page: the main loop outlives RunInWindow's stack.
WindowSession* session = nullptr;

// The page says why the game stopped; a browser shows an uncaught C++ exception as a bare number.
void Stop(const char* what) {
    std::fprintf(stderr, "tarvo: the game stopped: %s\n", what);
    EM_ASM(if (Module.onAbort) Module.onAbort(UTF8ToString($0));, what);
    emscripten_cancel_main_loop();
}

void PageFrame() {
    bool going = false;
    try {
        going = session->Frame();
    } catch (const std::exception& e) {
        Stop(e.what());
        return;
    }
    if (going) {
        if (session->FramesRun() == 1) EM_ASM(if (Module.onFirstFrame) Module.onFirstFrame(););
        return;
    }
    int code = session->Close();
    emscripten_cancel_main_loop();
    EM_ASM(if (Module.onGameEnded) Module.onGameEnded($0);, code);
}
}  // namespace

// A page's process is the browser's: it never ends it.
int RunInWindow(const CommandLine& commandLine, AfterRun) {
    // WebGL 2 is the browser's one context, an OpenGL ES 3.0 one.
    CommandLine options = commandLine;
    options.gles = true;
    session = new WindowSession;
    // On the session's world, made with it.
    eng::Storage::SetWriteListener([] { EM_ASM(if (Module.syncStorage) Module.syncStorage();); });
    int exitCode = 0;
    try {
        if (!session->Open(options, exitCode)) return exitCode;
    } catch (const std::exception& e) {
        Stop(e.what());
        return 1;
    }
    // 0: at the browser's display rate; true: RunInWindow does not return, main's stack is dropped.
    emscripten_set_main_loop(PageFrame, 0, true);
    return 0;
}

}  // namespace Tarvo

// The page is going away: the game quits its own way, so it saves.
extern "C" EMSCRIPTEN_KEEPALIVE void tarvo_quit() {
    if (Tarvo::session) Tarvo::session->Close();
}

#include "app/WindowRunner.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/WindowSession.h"

namespace Tarvo {

int RunInWindow(const CommandLine& options, AfterRun after) {
    // Without a display SDL may still find a console video driver and draw nowhere visible.
    auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "tarvo: no display to open a window on; run it with --headless\n");
        return 2;
    }
    // Before the window and the boot, so a quit signal that comes while loading still saves.
    GameApp::QuitSignals signals;
    WindowSession session;
    int exitCode = 0;
    if (!session.Open(options, exitCode)) return exitCode;
    while (session.Frame()) {
    }
    int code = session.Close();
    if (after == AfterRun::ExitProcess) {
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

}  // namespace Tarvo

// The entry the executable looks up after loading the window module. As a headless run does, the
// process ends once the game has quit and saved: the system takes the window, the context and the
// memory back faster than tearing them down gives them back.
extern "C" __attribute__((visibility("default"))) int TarvoRunInWindow(const Tarvo::CommandLine& options) {
    return Tarvo::RunInWindow(options, Tarvo::AfterRun::ExitProcess);
}

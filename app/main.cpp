// The game's entry: parses the command line and runs the game headless or in a window.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "platform/core/Log.h"

#ifdef TARVO_HAS_WINDOW_BACKEND
#include "app/WindowRunner.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = Tarvo::ParseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "tarvo: %s\n", error.c_str());
        return 2;
    }
    if (options->verbose) eng::Log::SetVerbose(true);
    if (options->help) {
        std::fputs(Tarvo::UsageText(), stdout);
        return 0;
    }
    if (options->checkContent) {
        eng::ContentLibrary library(options->contentDir.empty() ? Tarvo::DefaultContentFolder()
                                                                : options->contentDir);
        int problems = library.CheckAll();
        if (problems == 0) {
            std::printf("content check: every scene, template and asset of %s loads without a problem\n",
                        library.Root().string().c_str());
            return 0;
        }
        std::fprintf(stderr, "content check: %d problem%s in %s\n", problems, problems == 1 ? "" : "s",
                     library.Root().string().c_str());
        return 1;
    }
    if (!options->headless) {
#ifdef TARVO_HAS_WINDOW_BACKEND
        return Tarvo::RunInWindow(*options);
#else
        std::fprintf(stderr, "tarvo: this build has no window; run it with --headless\n");
        return 2;
#endif
    }
    // A signal while the game loads still ends it through the game's own quit.
    Tarvo::GameApp::QuitSignals signals;
    Tarvo::GameApp app;
    if (!app.Start(*options, error)) {
        std::fprintf(stderr, "tarvo: %s\n", error.c_str());
        return 2;
    }
    return app.RunHeadless();
}

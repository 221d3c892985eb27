// The game's entry: parses the command line and runs the game headless or in a window.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FloorMap.h"
#include "app/GameApp.h"
#include "app/LayoutReport.h"
#include "flow/RegisterTypes.h"
#include "platform/core/HeapCount.h"
#include "platform/core/Log.h"

#ifdef __EMSCRIPTEN__
#include "app/WindowRunner.h"
#endif
#ifdef TARVO_WINDOW_MODULE
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

// Counted for the window's performance overlay (F3). Every plain form goes through malloc and free,
// the array and no-throw ones too: the graphics driver allocates with some and frees with others, and
// a memory checker that sees one form replaced and another of its own reports the pairs.
namespace {
void* CountedAllocation(std::size_t size) noexcept {
    eng::HeapAllocationCount().fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace
void* operator new(std::size_t size) {
    if (void* p = CountedAllocation(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedAllocation(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocation(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

#ifdef TARVO_WINDOW_MODULE
// The window comes from a module beside the executable, loaded only now, so that a headless run
// never maps SDL, OpenGL or the graphics driver.
int RunWindowModule(const Tarvo::CommandLine& options) {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string folder = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    folder = folder.substr(0, folder.find_last_of('/') + 1);
    // Beside the binary in a build tree, in the library folder once installed.
    std::string path = folder + TARVO_WINDOW_MODULE;
    if (access(path.c_str(), F_OK) != 0)
        path = folder + TARVO_INSTALLED_MODULE_FROM_BIN + "/" + TARVO_WINDOW_MODULE;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "tarvo: the window module %s cannot be loaded (%s); run it with --headless\n",
                     path.c_str(), dlerror());
        return 2;
    }
    using Run = int (*)(const Tarvo::CommandLine&);
    auto run = reinterpret_cast<Run>(dlsym(module, "TarvoRunInWindow"));
    if (!run) {
        std::fprintf(stderr, "tarvo: %s has no window entry; run it with --headless\n", path.c_str());
        return 2;
    }
    // The module stays loaded: the audio thread and exit handlers may still run its code.
    return run(options);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    Tarvo::flow::RegisterTypes();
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
    if (options->layoutReport) {
        std::string folder =
            options->contentDir.empty() ? Tarvo::DefaultContentFolder() : options->contentDir;
        int problems = Tarvo::RunLayoutReport(folder, std::cout);
        if (problems == 0)
            std::fprintf(stderr, "layout report: every text of every screen fits at every size\n");
        return problems == 0 ? 0 : 1;
    }
#ifndef __EMSCRIPTEN__
    if (options->mapFloor) {
        int code = Tarvo::RunFloorMap(
            options->contentDir.empty() ? Tarvo::DefaultContentFolder() : options->contentDir,
            *options->mapFloor, options->mapFile, error);
        if (code != 0)
            std::fprintf(stderr, "tarvo: %s\n", error.c_str());
        else
            std::printf("floor %d: plan written to %s\n", *options->mapFloor, options->mapFile.c_str());
        return code;
    }
#endif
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
#ifdef TARVO_WINDOW_MODULE
        return RunWindowModule(*options);
#elif defined(__EMSCRIPTEN__)
        // The page is the window: the backend is linked in.
        return Tarvo::RunInWindow(*options);
#else
        std::fprintf(stderr, "tarvo: this build has no window; run it with --headless\n");
        return 2;
#endif
    }
    int code = Tarvo::RunHeadlessGame(*options, error, Tarvo::AfterRun::ExitProcess);
    if (!error.empty()) std::fprintf(stderr, "tarvo: %s\n", error.c_str());
    return code;
}

// Writes the game's desktop icon, drawn by the game's own picture shader, as PNG files:
// `tarvo_icon FOLDER SIZE...` writes FOLDER/tarvo-SIZE.png for each size. It needs no display:
// without one set, SDL's offscreen driver gives an OpenGL context through EGL.

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/PngFile.h"
#include "platform/sdl/PictureAtlas.h"

// Under the address sanitizer: the GL driver keeps a few allocations until the process ends. They are
// not this tool's to report, and the build that runs it must not fail on them.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tarvo_icon FOLDER SIZE...\n");
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        if (*end || size < 16 || size > 1024) {
            std::fprintf(stderr, "tarvo_icon: \"%s\" is not an icon size from 16 to 1024\n", argv[i]);
            return 2;
        }
        sizes.push_back(static_cast<int>(size));
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tarvo_icon: no video (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("tarvo_icon", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "tarvo_icon: no OpenGL 3.3 context (%s)\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    int status = 0;
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    for (int size : sizes) {
        std::vector<std::uint8_t> rgba;
        std::string path =
            (std::filesystem::path(argv[1]) / ("tarvo-" + std::to_string(size) + ".png")).string();
        std::string error;
        if (!eng::PictureAtlas::DrawAlone(eng::Picture::AppIcon, size, rgba)) {
            std::fprintf(stderr, "tarvo_icon: could not draw %s\n", path.c_str());
            status = 1;
        } else if (!eng::WritePng(path, rgba, size, size, true, error)) {
            std::fprintf(stderr, "tarvo_icon: %s\n", error.c_str());
            status = 1;
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

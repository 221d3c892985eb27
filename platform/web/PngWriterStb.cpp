// The PNG writer of the browser build, over stb_image_write: there is no libpng for the web here.

#include <stb/stb_image_write.h>

#include "platform/core/Log.h"
#include "platform/sdl/PngWriter.h"

namespace eng {

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        Log::Warning("render", "screenshot " + path + ": no pixels to write");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Warning("render", "cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace eng

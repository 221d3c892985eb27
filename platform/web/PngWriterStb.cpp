// The PNG writer of the browser build, over stb_image_write: there is no libpng for the web here.

#include <stb/stb_image_write.h>

#include "platform/image/PngFile.h"

namespace eng {

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              bool withAlpha, std::string& error) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || rgba.size() < pixels * 4) {
        error = path + ": no pixels to write";
        return false;
    }
    // A frame's alpha is what blending left behind: without `withAlpha` it goes, as on the desktop.
    std::vector<std::uint8_t> rgb;
    if (!withAlpha) {
        rgb.resize(pixels * 3);
        for (std::size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
    }
    const int channels = withAlpha ? 4 : 3;
    const std::uint8_t* data = withAlpha ? rgba.data() : rgb.data();
    if (!stbi_write_png(path.c_str(), width, height, channels, data, width * channels)) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace eng

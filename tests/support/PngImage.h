#pragma once
// A PNG read back whole as 8-bit RGBA rows from the top, for tests that look at the pictures the game
// writes.

#include <png.h>

#include <filesystem>
#include <vector>

namespace test_support {

struct PngImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

inline bool ReadPng(const std::filesystem::path& path, PngImage& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

}  // namespace test_support

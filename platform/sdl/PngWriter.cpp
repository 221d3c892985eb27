/*
 * Checks the pixel buffer, opens the file and passes the rows to libpng one at a time, dropping
 * the fourth byte when alpha is not wanted. Each failure is logged and returns false.
 */
#include "platform/sdl/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/core/Log.h"

namespace eng {

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              bool withAlpha) {
    // The input has four bytes a pixel even when alpha is dropped: 2x2 pixels need 16 bytes. A
    // larger buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        Log::Warning("render", "screenshot " + path + ": no pixels to write");
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        Log::Warning("render", "screenshot " + path + ": cannot open the file for writing");
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handler given, libpng reports errors by jumping back to this setjmp, so a
    // failure in the calls below also ends in this clean-up. The pointers it uses are not changed
    // after the jump point is set.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        Log::Warning("render", "screenshot " + path + ": libpng failed while writing");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // On writing, this makes libpng skip the byte after each RGB triple. It follows
    // png_write_info, as libpng's transformations do.
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so a full disk may show only here.
    bool ok = std::fclose(file) == 0;
    if (!ok) Log::Warning("render", "screenshot " + path + ": the file could not be completed");
    return ok;
}

}  // namespace eng

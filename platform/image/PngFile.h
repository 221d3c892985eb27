#pragma once
// Writes 8-bit RGBA pixels (top row first) as a PNG file: the one writer behind screenshots, the icon
// and software pictures. The desktop build writes through libpng, the browser build through stb.

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// False, with `error` naming the file and what went wrong, if it cannot be written. A frame's alpha is
// what blending left behind, not coverage, so it is dropped unless `withAlpha` (a picture drawn on a
// clear canvas).
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              bool withAlpha, std::string& error);

}  // namespace eng

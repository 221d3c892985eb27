#pragma once
// Writes 8-bit RGBA pixels (top row first) as a PNG file through libpng.

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// False, with a logged reason, if the file cannot be written. A frame's alpha is what blending left
// behind, not coverage, so it is dropped unless `withAlpha` (a picture drawn on a clear canvas).
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              bool withAlpha = false);

}  // namespace eng

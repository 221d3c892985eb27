#pragma once
// Writes 8-bit RGBA pixels (top row first) as a PNG file through libpng.

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// False, with a logged reason, if the file cannot be written.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace eng

#pragma once
// The baked picture atlas kept in a file, so a start reads it instead of drawing every picture
// again. The file is a fixed header (magic, version, a key naming what drew it, the payload's size
// and CRC-32) and the payload: the texture's levels, level 0 first. Nothing in the file is trusted:
// the caller says how many bytes it expects, and a file of any other size, key, version or
// checksum is refused with the reason, so the caller draws the atlas again and writes it anew.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class PictureAtlasCache {
public:
    static constexpr std::uint32_t kVersion = 1;

    // A key from everything that decides the pixels: the shader sources, the sizes, the driver.
    static std::uint64_t KeyOf(std::initializer_list<std::string_view> parts);

    // The payload of exactly `expectedBytes` under `key`. Nothing with `problem` empty when there
    // is no file; nothing with `problem` naming the file and what is wrong when it cannot be used.
    static std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& file, std::uint64_t key,
                                                         std::size_t expectedBytes, std::string& problem);
    // Writes through a temporary file and a rename, so a reader sees the old file or the new one
    // whole. False with `problem` set when it cannot.
    static bool Write(const std::filesystem::path& file, std::uint64_t key,
                      const std::vector<std::uint8_t>& payload, std::string& problem);
};

}  // namespace eng

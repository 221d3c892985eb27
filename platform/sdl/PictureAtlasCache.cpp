/*
 * Stores a block of bytes behind a 32-byte header and gives it back only when header, size and
 * checksum agree with what the caller asks for. Write and Read share the same field offsets
 * (version at 8, checksum at 12, key at 16, payload size at 24), so a change of layout must touch
 * both and raise kVersion. KeyOf makes the key that ties a file to its inputs. Failures come back
 * as text in `problem`, and logging is left to the caller.
 */
#include "platform/sdl/PictureAtlasCache.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

namespace eng {

namespace {

constexpr std::array<char, 8> kMagic = {'T', 'A', 'R', 'V', 'O', 'P', 'I', 'C'};
// magic, version, CRC-32 of the payload, key, payload bytes; little-endian.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8 + 8;

// Bytes are shifted out one by one, so the file does not depend on the machine's byte order:
// 0x0102 in two bytes is stored as 02 01.
void Put(std::uint8_t* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    // The cast widens the byte before the shift; a shift of 32 or more on a plain int would be
    // undefined.
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
    // The inner call with a null buffer returns zlib's starting value, and the outer one runs over
    // the payload with a size_t length.
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

}  // namespace

std::uint64_t PictureAtlasCache::KeyOf(std::initializer_list<std::string_view> parts) {
    // FNV-1a; each part ends with a zero byte, so moving text from one part to the next changes it.
    std::uint64_t hash = 14695981039346656037ull;
    // The unsigned 64-bit product wraps on overflow, which the hash relies on.
    auto mix = [&hash](unsigned char c) { hash = (hash ^ c) * 1099511628211ull; };
    for (std::string_view part : parts) {
        for (char c : part) mix(static_cast<unsigned char>(c));
        mix(0);
    }
    return hash;
}

std::optional<std::vector<std::uint8_t>> PictureAtlasCache::Read(const std::filesystem::path& file,
                                                                 std::uint64_t key, std::size_t expectedBytes,
                                                                 std::string& problem) {
    // Cleared first, so that text left from an earlier call cannot turn a missing file into a
    // reported problem.
    problem.clear();
    std::error_code error;
    // If the lookup itself fails, exists returns false too, and the file counts as absent without
    // a message.
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    const std::string name = "the picture cache " + file.string();
    // The size on disk is checked against what the caller expects before anything is read, so a
    // damaged header cannot ask for a huge buffer.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // An expected payload of 1000 bytes means a file of exactly 1032; a cut-off file and one with
    // extra bytes both stop here.
    if (error || size != kHeaderBytes + expectedBytes) {
        problem = name + (error ? " cannot be measured: " + error.message()
                                : " is " + std::to_string(size) + " bytes, not " +
                                      std::to_string(kHeaderBytes + expectedBytes));
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::vector<std::uint8_t> payload(expectedBytes);
    if (!in.read(reinterpret_cast<char*>(header.data()), kHeaderBytes) ||
        !in.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(expectedBytes))) {
        problem = name + " cannot be read";
        return std::nullopt;
    }
    if (std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0) {
        problem = name + " is not a picture cache";
        return std::nullopt;
    }
    // The version is compared before the later fields, whose meaning depends on it.
    if (std::uint64_t version = Get(header.data() + 8, 4); version != kVersion) {
        problem = name + " is of version " + std::to_string(version) + ", not " + std::to_string(kVersion);
        return std::nullopt;
    }
    if (Get(header.data() + 16, 8) != key) {
        problem = name + " was drawn by other shaders or another driver";
        return std::nullopt;
    }
    if (Get(header.data() + 24, 8) != expectedBytes) {
        problem = name + " says it holds " + std::to_string(Get(header.data() + 24, 8)) + " bytes, not " +
                  std::to_string(expectedBytes);
        return std::nullopt;
    }
    // The checksum covers the payload alone; the header's other fields have each been compared by
    // now.
    if (Get(header.data() + 12, 4) != Crc32(payload)) {
        problem = name + " is damaged (its checksum does not match)";
        return std::nullopt;
    }
    return payload;
}

bool PictureAtlasCache::Write(const std::filesystem::path& file, std::uint64_t key,
                              const std::vector<std::uint8_t>& payload, std::string& problem) {
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::memcpy(header.data(), kMagic.data(), kMagic.size());
    Put(header.data() + 8, kVersion, 4);
    Put(header.data() + 12, Crc32(payload), 4);
    Put(header.data() + 16, key, 8);
    Put(header.data() + 24, payload.size(), 8);
    std::filesystem::path temporary = file;
    // The suffix is appended to the full name, so the temporary file sits in the same folder and
    // the rename does not have to cross file systems.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header.data()), kHeaderBytes);
        out.write(reinterpret_cast<const char*>(payload.data()),
                  static_cast<std::streamsize>(payload.size()));
        // Closing flushes the buffered bytes, so the test below also catches a disk that fills at
        // the end. A failed open or write shows in the same test.
        out.close();
        if (!out) {
            problem = "the picture cache " + file.string() + " cannot be written";
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        problem = "the picture cache " + file.string() + " cannot be written: " + error.message();
        // The message has already been taken from `error`, so it can be reused for the clean-up.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace eng

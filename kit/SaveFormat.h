#pragma once
// The bytes of "GameSave.s": one GameData record in the MS-NRBF binary serialisation format, in
// this order: serialisation header, one library record, one class record with member names and
// types ("Brantik.GameData", six primitive members in GameData order) and the message end.
// Pure functions; no files here (SaveManager reads and writes them).
//
// The reader is strict: it accepts exactly that record and nothing else, whatever library name the
// file carries, and checks every length and count against the bytes left before it uses them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/GameData.h"

namespace Brantik {

// The name of the game's main code library, written into every save.
inline constexpr std::string_view kGameLibraryName =
    "Tarvo, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The whole file for `data`. Byte for byte what the reference writer produces for the same values.
std::vector<std::uint8_t> EncodeGameData(const GameData& data,
                                         std::string_view libraryName = kGameLibraryName);
// The same into `out` (cleared first), which keeps its room: a save in a frame allocates nothing.
void EncodeGameData(const GameData& data, std::vector<std::uint8_t>& out,
                    std::string_view libraryName = kGameLibraryName);

struct SaveDecodeResult {
    // The record; empty when the bytes are not one.
    std::optional<GameData> data;
    // The library name that the file carries (set once the library record has been read).
    std::string libraryName;
    // Empty on success; otherwise what is wrong, starting with "byte N: " (the offset in the file).
    std::string error;
};

SaveDecodeResult DecodeGameData(std::span<const std::uint8_t> bytes);

}  // namespace Brantik

// The save reader against any bytes. Promises: a rejected file always says what is wrong and where;
// a record that decodes re-encodes to bytes that decode to the same record, and to the very bytes of
// the file when it uses the writer's ids; the repair leaves every field in its domain, once and for all.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "kit/GameDataRepair.h"
#include "kit/SaveFormat.h"

namespace {

std::int32_t I32At(const std::uint8_t* data, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, data + at, 4);
    return static_cast<std::int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Brantik;
    const std::span<const std::uint8_t> bytes(data, size);
    SaveDecodeResult decoded = DecodeGameData(bytes);
    if (!decoded.data) {
        FUZZ_REQUIRE(decoded.error.rfind("byte ", 0) == 0, "a rejected file without its place: \"%s\"",
                     decoded.error.c_str());
        return 0;
    }
    FUZZ_REQUIRE(decoded.error.empty(), "an accepted file with an error: \"%s\"", decoded.error.c_str());

    const std::vector<std::uint8_t> again = EncodeGameData(*decoded.data, decoded.libraryName);
    FUZZ_REQUIRE(again.size() == size, "re-encoded to %zu bytes from %zu", again.size(), size);
    SaveDecodeResult back = DecodeGameData(again);
    FUZZ_REQUIRE(back.data.has_value(), "the re-encoded record does not decode: %s", back.error.c_str());
    FUZZ_REQUIRE(EncodeGameData(*back.data, back.libraryName) == again, "the round trip changed the record");
    // The header's root id (byte 1) and the library id (byte 18) are the writer's: nothing may differ.
    if (I32At(data, 1) == 1 && I32At(data, 18) == 2)
        FUZZ_REQUIRE(again == std::vector<std::uint8_t>(data, data + size), "the writer's ids, other bytes");

    GameData repaired = *decoded.data;
    RepairGameData(repaired);
    FUZZ_REQUIRE(repaired.level >= 1 && repaired.keyCount >= 0 && repaired.currencyCount >= 0 &&
                     repaired.currentWeaponID >= 0,
                 "a repaired counter out of its domain");
    FUZZ_REQUIRE(repaired.currentRewardLoadingPercent >= 0.0f && repaired.currentRewardLoadingPercent <= 1.0f,
                 "a repaired percent of %g", static_cast<double>(repaired.currentRewardLoadingPercent));
    FUZZ_REQUIRE(RepairGameData(repaired).empty(), "a second repair changed something");
    return 0;
}

/*
 * Pins the binary save layout byte for byte: records are encoded and compared with reference
 * files, decoded back, and then damaged to see what the decoder refuses and where it says the
 * damage lies. A decode gives either data with an empty error, or no data and an error starting
 * with "byte N: ", and the damage tests rest on that form. Their offsets are found by searching a
 * reference file for known names and counting on from there. Together the tests demand that what
 * the reader accepts is what the writer would produce.
 */
#include "kit/SaveFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Brantik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the bytes raw: the stream is binary and the buffer iterators skip no whitespace. A missing
// file fails the test but does not stop it here, and the caller gets an empty vector.
Bytes ReadReference(const std::string& name) {
    std::ifstream in(std::string(TARVO_TEST_DATA_DIR) + "/save/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The values follow the field order of the file: level, keyCount, currencyCount,
// currentRewardLoadingPercent, currentWeaponID, hasDisplayTuto. 0.75 is exact in binary, so
// comparing with == is sound.
GameData Progress() {
    return {7, 3, 1350, 0.75f, 2, true};
}

// Offset of the first occurrence of `text` in `bytes`.
std::size_t OffsetOf(const Bytes& bytes, std::string_view text) {
    auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    // When the text is absent the test fails but goes on, and the result is then bytes.size().
    EXPECT_NE(it, bytes.end()) << text;
    return static_cast<std::size_t>(it - bytes.begin());
}

// Overwrites four bytes in place, lowest first, so 5 becomes 05 00 00 00. The value is made
// unsigned before shifting, which turns -1 into four FF bytes. The caller must leave room for all
// four.
void PutI32(Bytes& bytes, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

TEST(SaveFormat, WritesAndReadsTheReferenceFiles) {
    struct Case {
        const char* file;
        GameData data;
    };
    for (const Case& c : {Case{"fresh.GameSave.s", GameData{}}, Case{"progress.GameSave.s", Progress()}}) {
        SCOPED_TRACE(c.file);
        const Bytes reference = ReadReference(c.file);
        // Comparing whole files, not just decoded values, catches a change of layout that the
        // reader and the writer would both follow.
        EXPECT_EQ(EncodeGameData(c.data), reference);

        SaveDecodeResult decoded = DecodeGameData(reference);
        ASSERT_TRUE(decoded.data) << decoded.error;
        EXPECT_EQ(*decoded.data, c.data);
        EXPECT_EQ(decoded.libraryName, kGameLibraryName);
        EXPECT_EQ(decoded.error, "");
    }
}

TEST(SaveFormat, RoundTripsAssortedValuesAndLibraryNames) {
    const std::string longName(200, 'x');  // needs a two-byte length prefix
    struct Case {
        GameData data;
        std::string libraryName;
    };
    // The cases reach both ends of the int range, negative zero, a tiny and a huge float, and
    // names that are foreign, non-ASCII or long. The lowest int is written as a subtraction
    // because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {{-1, -2147483647 - 1, 2147483647, 1e-7f, -5, false}, std::string(kGameLibraryName)},
        {{0, 0, -1350, -0.0f, 0, true}, "Other, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null"},
        {{100000, 9, 12, 1.0f, 3, true}, "Ünïcode librärÿ"},
        {{2, 1, 1, 3.4e38f, 1, false}, longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.libraryName.substr(0, 20));
        const Bytes bytes = EncodeGameData(c.data, c.libraryName);
        SaveDecodeResult decoded = DecodeGameData(bytes);
        ASSERT_TRUE(decoded.data) << decoded.error;
        EXPECT_EQ(*decoded.data, c.data);
        // -0.0f equals 0.0f under ==, so a lost sign would pass the comparison above; signbit
        // tells them apart.
        EXPECT_EQ(std::signbit(decoded.data->currentRewardLoadingPercent),
                  std::signbit(c.data.currentRewardLoadingPercent));
        EXPECT_EQ(decoded.libraryName, c.libraryName);
    }
    // 200 = 0x48 | 0x80, then 0x01: low bits first.
    const Bytes bytes = EncodeGameData({}, longName);
    // The prefix sits at 22, after 17 header bytes, one record type byte and a four-byte library
    // id.
    EXPECT_EQ(bytes[22], 0xC8);
    EXPECT_EQ(bytes[23], 0x01);
}

TEST(SaveFormat, RejectsDamagedFilesWithTheOffset) {
    const Bytes fresh = ReadReference("fresh.GameSave.s");
    // Each name is preceded by its one-byte length, hence the steps back by 1. The class record
    // adds a type byte and a four-byte object id before that, hence 6. With the 60-byte library
    // name the class record starts at 83, the member count at 105, the binary types at 197 and the
    // values at 213.
    const std::size_t nameLength = OffsetOf(fresh, "Tarvo") - 1;
    const std::size_t classRecord = OffsetOf(fresh, "Brantik.GameData") - 6;
    const std::size_t className = classRecord + 5;
    const std::size_t memberCount = OffsetOf(fresh, "Brantik.GameData") + 16;
    const std::size_t levelName = memberCount + 4;
    const std::size_t keyCountName = OffsetOf(fresh, "keyCount") - 1;
    const std::size_t tutoName = OffsetOf(fresh, "hasDisplayTuto") - 1;
    const std::size_t binaryTypes = tutoName + 15;
    const std::size_t primitiveTypes = binaryTypes + 6;
    const std::size_t classLibrary = primitiveTypes + 6;
    const std::size_t values = classLibrary + 4;
    // Five four-byte values come before the boolean.
    const std::size_t tutoValue = values + 20;
    const std::size_t end = fresh.size() - 1;
    // Ties the sums to the real file: the boolean must be followed by the message end and nothing
    // else. If the layout shifts, the test stops here and not in dozens of misplaced damages.
    ASSERT_EQ(end, tutoValue + 1);

    auto erase = [](Bytes& b, std::size_t at, std::size_t n) { b.erase(b.begin() + at, b.begin() + at + n); };
    auto insert = [](Bytes& b, std::size_t at, Bytes extra) {
        b.insert(b.begin() + at, extra.begin(), extra.end());
    };

    struct Case {
        const char* what;
        // Changes a fresh copy of the file in place, so one case cannot affect the next. The
        // offset beside it is the start of the field that the decoder must blame.
        std::function<void(Bytes&)> damage;
        std::size_t offset;
        const char* error;
    };
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, 0, "file ends inside"},
        {"a text file",
         [](Bytes& b) {
             b.assign({'h', 'i', '\n'});
         },
         0, "expected the serialisation header"},
        {"root id names nothing", [](Bytes& b) { PutI32(b, 1, 3); }, 1, "root id 3"},
        {"header id", [](Bytes& b) { PutI32(b, 5, 0); }, 5, "header id is 0"},
        {"major version", [](Bytes& b) { PutI32(b, 9, 2); }, 9, "major version is 2"},
        {"minor version", [](Bytes& b) { PutI32(b, 13, 1); }, 13, "minor version is 1"},
        {"another record instead of the library", [](Bytes& b) { b[17] = 13; }, 17, "found record type 13"},
        {"library id zero", [](Bytes& b) { PutI32(b, 18, 0); }, 18, "positive id"},
        {"name length beyond the bytes left", [&](Bytes& b) { b[nameLength] = 0xFF; }, nameLength,
         "length 10879 of the library name is beyond the 211 bytes left"},
        {"length prefix over 31 bits",
         [&](Bytes& b) {
             insert(b, nameLength, {0xFF, 0xFF, 0xFF, 0xFF});
         },
         nameLength, "more than 31 bits"},
        {"length prefix with a redundant zero",
         [&](Bytes& b) { b[nameLength] |= 0x80, insert(b, nameLength + 1, {0}); }, nameLength,
         "redundant zero byte"},
        {"empty library name", [&](Bytes& b) { b[nameLength] = 0, erase(b, nameLength + 1, 60); }, nameLength,
         "library name is empty"},
        {"library name not UTF-8", [&](Bytes& b) { b[nameLength + 3] = 0xC0; }, nameLength, "not UTF-8"},
        {"another record instead of the class", [&](Bytes& b) { b[classRecord] = 4; }, classRecord,
         "found record type 4"},
        {"object id of the library", [&](Bytes& b) { PutI32(b, classRecord + 1, 2); }, classRecord + 1,
         "also the library id"},
        {"another class", [&](Bytes& b) { b[className + 16] = 'b'; }, className,
         "the class is \"Brantik.GameDatb\""},
        {"member missing, count lowered",
         [&](Bytes& b) {
             // The member's value, types and name all go, so the count alone is left to complain
             // about. Erasing from the back keeps the earlier offsets valid.
             PutI32(b, memberCount, 5);
             erase(b, tutoValue, 1), erase(b, primitiveTypes + 5, 1), erase(b, binaryTypes + 5, 1);
             erase(b, tutoName, 15);
         },
         memberCount, "member count is 5, expected 6"},
        {"member missing, count kept", [&](Bytes& b) { erase(b, tutoName, 15); }, tutoName,
         "member 6 is \"\", expected \"hasDisplayTuto\""},
        {"negative member count", [&](Bytes& b) { PutI32(b, memberCount, -1); }, memberCount, "negative"},
        {"member count beyond the bytes left", [&](Bytes& b) { PutI32(b, memberCount, 1 << 30); },
         memberCount, "beyond the 126 bytes left"},
        {"member renamed", [&](Bytes& b) { b[keyCountName + 1] = 'K'; }, keyCountName,
         "member 2 is \"KeyCount\", expected \"keyCount\""},
        {"members reordered",
         [&](Bytes& b) {
             // Swaps the 6 bytes of "level" with the 9 bytes of "keyCount", length prefixes
             // included, so the file stays well formed and only the order is wrong.
             std::rotate(b.begin() + levelName, b.begin() + keyCountName, b.begin() + keyCountName + 9);
         },
         levelName, "member 1 is \"keyCount\", expected \"level\""},
        {"member not a primitive", [&](Bytes& b) { b[binaryTypes] = 1; }, binaryTypes, "binary type 1"},
        {"Int32 member of another type", [&](Bytes& b) { b[primitiveTypes] = 9; }, primitiveTypes,
         "level is primitive type 9, expected Int32 (8)"},
        {"Single member as Int32", [&](Bytes& b) { b[primitiveTypes + 3] = 8; }, primitiveTypes + 3,
         "currentRewardLoadingPercent is Int32 (8), expected Single (11)"},
        {"class in another library", [&](Bytes& b) { PutI32(b, classLibrary, 3); }, classLibrary,
         "library id 3"},
        {"boolean neither 0 nor 1", [&](Bytes& b) { b[tutoValue] = 2; }, tutoValue, "expected 0 or 1"},
        {"no message end", [&](Bytes& b) { b.pop_back(); }, end, "file ends inside"},
        {"another record before the end",
         [&](Bytes& b) {
             insert(b, end, {12, 3, 0, 0, 0, 1, 'x'});
         },
         end, "expected the message end (type 11), found library record"},
        {"trailing byte", [](Bytes& b) { b.push_back(0); }, end + 1, "1 trailing bytes"},
        {"record after the end",
         [](Bytes& b) {
             b.insert(b.end(), {12, 3, 0, 0, 0, 1, 'x', 11});
         },
         end + 1, "8 trailing bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = fresh;
        c.damage(bytes);
        SaveDecodeResult decoded = DecodeGameData(bytes);
        EXPECT_FALSE(decoded.data);
        // rfind from position 0 tests for a prefix without searching further. The colon after the
        // number keeps byte 1 from matching byte 17.
        EXPECT_EQ(decoded.error.rfind("byte " + std::to_string(c.offset) + ": ", 0), 0u) << decoded.error;
        EXPECT_NE(decoded.error.find(c.error), std::string::npos) << decoded.error;
    }
}

TEST(SaveFormat, RejectsEveryTruncation) {
    const Bytes progress = ReadReference("progress.GameSave.s");
    for (std::size_t size = 0; size < progress.size(); ++size) {
        SCOPED_TRACE(size);
        // Sizes run from empty to one byte short of whole, so even a file lacking just its end
        // marker has to be refused.
        SaveDecodeResult decoded = DecodeGameData(std::span(progress).first(size));
        EXPECT_FALSE(decoded.data);
        // The offset is where the cut field starts, so it never lies beyond the cut.
        ASSERT_EQ(decoded.error.rfind("byte ", 0), 0u) << decoded.error;
        // stoul stops at the colon after the number.
        EXPECT_LE(std::stoul(decoded.error.substr(5)), size) << decoded.error;
        // A cut shows in one of two ways: a field stops midway, or a length or count promises more
        // than remains.
        const bool ends = decoded.error.find("the file ends inside") != std::string::npos;
        const bool beyond = decoded.error.find("bytes left") != std::string::npos;
        EXPECT_TRUE(ends || beyond) << decoded.error;
    }
}

// Whatever single byte changes, the reader either refuses the file or has read a record that the
// writer turns back into the very same bytes: nothing it accepts is outside what the record can hold.
TEST(SaveFormat, AcceptsASingleByteChangeOnlyWhereTheWriterWouldWriteIt) {
    const Bytes progress = ReadReference("progress.GameSave.s");
    for (std::size_t at = 0; at < progress.size(); ++at) {
        // Flipping the top bit can turn a one-byte length into a longer one or change a sign: 0.75
        // ends in 3F, which becomes BF and reads as -0.75. A value may also equal the byte already
        // there, and the unchanged file is then accepted.
        for (std::uint8_t value :
             {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t(progress[at] ^ 0x80)}) {
            Bytes bytes = progress;
            bytes[at] = value;
            SaveDecodeResult decoded = DecodeGameData(bytes);
            if (decoded.data) {
                EXPECT_EQ(decoded.error, "");
                // The library name read goes back into the writer; with the default name, a change
                // inside the name would look like a mismatch.
                EXPECT_EQ(EncodeGameData(*decoded.data, decoded.libraryName), bytes) << "byte " << at;
            } else {
                EXPECT_EQ(decoded.error.rfind("byte ", 0), 0u) << decoded.error;
            }
        }
    }
}

}  // namespace
}  // namespace Brantik

/*
 * Turns a GameData into the bytes of a save and back. Encoding pushes the fields through Writer in
 * a fixed order; decoding walks a Cursor over the same order in Decode, comparing each structural
 * value with what is expected before going on. Both directions share the record constants and the
 * `kMembers` table, but the values themselves are listed by hand in each, so a new field has to be
 * added to the table, the encoder and the decoder together. Errors travel through the Cursor,
 * which keeps the first one, and DecodeGameData hands it to the caller.
 */
#include "kit/SaveFormat.h"

#include <array>
#include <cstring>

// Sections: the record layout, the writer, the reader's cursor, the reader.

namespace Brantik {

namespace {

// ---- Record layout ----

enum RecordType : std::uint8_t {
    // These numbers are the bytes that stand in the file; renumbering one would make existing
    // saves unreadable.
    kSerializedStreamHeader = 0,
    kClassWithMembersAndTypes = 5,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
};
// Written as one byte per member. The reader compares them with `kMembers`, so they fix how wide
// each value is: one byte for a Boolean, four for the other two.
enum PrimitiveType : std::uint8_t { kBoolean = 1, kInt32 = 8, kSingle = 11 };
constexpr std::uint8_t kBinaryTypePrimitive = 0;

// The ids the writer uses. The reader accepts any consistent ones.
constexpr std::int32_t kObjectId = 1;
// Has to differ from kObjectId, since the reader refuses a record whose object and library share
// an id.
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kNoHeaders = -1;
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;

// Compared byte for byte on reading, so it stays the same even if the C++ type or namespace is
// renamed.
constexpr std::string_view kClassName = "Brantik.GameData";

// One row describes a member for both directions: the encoder writes its name and type, the
// decoder demands them.
struct Member {
    std::string_view name;
    PrimitiveType type;
};
// Same order as the fields of GameData.
constexpr std::array<Member, 6> kMembers{{
    {"level", kInt32},
    {"keyCount", kInt32},
    {"currencyCount", kInt32},
    {"currentRewardLoadingPercent", kSingle},
    {"currentWeaponID", kInt32},
    {"hasDisplayTuto", kBoolean},
}};

// memcpy rather than std::bit_cast: the browser build's C++ library has no bit_cast yet.
std::uint32_t FloatBits(float v) {
    // Copies the bit pattern without converting the number: 1.0f gives 0x3F800000, which the
    // writer stores as 00 00 80 3F.
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// ---- Writer ----

class Writer {
public:
    // Appends to the caller's vector through a reference and owns nothing, so the vector has to
    // outlive the Writer.
    explicit Writer(std::vector<std::uint8_t>& out) : bytes(out) {}
    void U8(std::uint8_t v) { bytes.push_back(v); }
    // The cast to unsigned keeps the bit pattern, so -1 becomes 0xFFFFFFFF and is written as four
    // FF bytes.
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) { U32(FloatBits(v)); }
    void U32(std::uint32_t v) {
        // Lowest byte first, made by shifting, so the file is the same whatever the byte order of
        // the machine.
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // UTF-8 byte count, 7 bits a byte, low bits first, then the bytes.
    void String(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // A set high bit says that another length byte follows. A length of 300 (0x12C) is written
        // as AC 02: the low seven bits 0x2C with the high bit set, then 300 >> 7 = 2. The 16
        // characters of the class name need just the one byte 0x10.
        while (n >= 0x80) {
            U8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        // The last group has its high bit clear, which ends the prefix. An empty string skips the
        // loop and is written as a single zero byte.
        U8(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t>& bytes;
};

// ---- Reader's cursor ----

std::string Quote(std::string_view s) {
    // Names from a damaged file may hold anything; keep the log readable and short.
    constexpr std::size_t kMaxShown = 48;
    std::string out = "\"";
    // The limit counts input bytes, not output. An escaped byte takes four characters, so 48 of
    // them give at most 192 between the quotes.
    for (std::size_t i = 0; i < s.size() && i < kMaxShown; ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // Quotes and backslashes are escaped too, so the closing quote and a real \x escape can't
        // be confused with the name's own characters.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    if (s.size() > kMaxShown) out += "...";
    return out + "\"";
}

// Accepts an empty string, and refuses stray continuation bytes, cut-off sequences, overlong
// forms, surrogates and code points past 0x10FFFF.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte gives the number of continuation bytes and the top bits of the code
            // point; each continuation byte adds six more. E2 82 AC starts with 2, becomes 0x82
            // and ends as 0x20AC.
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // At least `extra` bytes must follow the lead byte, or the loop below would read past the
        // end.
        if (s.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point that needs each length, indexed by `extra`. C0 80 decodes to 0,
        // below the 0x80 that two bytes require, so this longer spelling of zero is refused.
        static constexpr std::uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Reads forward through the bytes; every read checks the bytes left first. The first failure is
// kept with its offset and every later read fails.
class Cursor {
public:
    // Holds a view of the caller's bytes, which must outlive the cursor and every string_view that
    // String gives out.
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    std::size_t Offset() const { return pos; }
    // `pos` never passes the end, because Take checks before it moves; the subtraction therefore
    // can't wrap round.
    std::size_t Left() const { return bytes.size() - pos; }
    bool Failed() const { return !error.empty(); }
    const std::string& Error() const { return error; }

    // Returns false in every case, so a caller can report and leave in one statement. `at` is
    // usually the start of the bad value, noted before it was read, since `pos` is already beyond
    // it by then.
    bool Fail(std::size_t at, const std::string& text) {
        if (error.empty()) error = "byte " + std::to_string(at) + ": " + text;
        return false;
    }

    bool U8(std::string_view what, std::uint8_t& out) {
        const std::uint8_t* p = Take(1, what);
        if (!p) return false;
        out = *p;
        return true;
    }
    bool I32(std::string_view what, std::int32_t& out) {
        // `out` is written only after a successful read, so a failed one leaves the caller's value
        // as it was.
        std::uint32_t v = 0;
        if (!U32(what, v)) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    bool F32(std::string_view what, float& out) {
        std::uint32_t v = 0;
        if (!U32(what, v)) return false;
        out = BitsFloat(v);
        return true;
    }
    // A length-prefixed string; the length is checked against the bytes left before it is used.
    bool String(std::string_view what, std::string_view& out) {
        // Content errors in the prefix or the length are reported at the first byte of the prefix.
        const std::size_t start = pos;
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            // The reverse of Writer::String: AC 02 gives 0x2C, then 2 << 7 = 256 is added, making
            // 300.
            std::uint8_t b = 0;
            if (!U8(std::string("the length prefix of ") + std::string(what), b)) return false;
            // Five groups of 7 bits hold the 31-bit length; the fifth may carry only 3 bits.
            if (i == 4 && b > 0x07)
                return Fail(start, "bad length prefix of " + std::string(what) + ": more than 31 bits");
            // The check above stops the fifth byte from having its high bit set, so the loop ends
            // by then, the largest shift is 28 and the largest length is 0x7FFFFFFF.
            length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) {
                // 80 00 would be a second way to write length 0. Refusing it leaves one spelling
                // for each length; a lone 00 is still the empty string.
                if (i > 0 && b == 0)
                    return Fail(start, "bad length prefix of " + std::string(what) + ": redundant zero byte");
                break;
            }
        }
        if (length > Left())
            return Fail(start, "length " + std::to_string(length) + " of " + std::string(what) +
                                   " is beyond the " + std::to_string(Left()) + " bytes left");
        const std::uint8_t* p = Take(length, what);
        // The result points into the file's bytes without copying, and has no terminating zero.
        out = std::string_view(reinterpret_cast<const char*>(p), length);
        return true;
    }

private:
    // Puts the bytes together lowest first, matching Writer::U32. Each is widened to 32 bits
    // before the shift, so a top byte of 0x80 or more doesn't reach the sign bit of an int.
    bool U32(std::string_view what, std::uint32_t& out) {
        const std::uint8_t* p = Take(4, what);
        if (!p) return false;
        out = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
              std::uint32_t{p[3]} << 24;
        return true;
    }
    // The single place where the cursor moves. All reads come through here, so the bounds check
    // and the stop after an earlier failure hold for every one of them. On failure it returns null
    // and leaves `pos` where it was.
    const std::uint8_t* Take(std::size_t n, std::string_view what) {
        if (Failed()) return nullptr;
        if (n > Left()) {
            Fail(pos, "the file ends inside " + std::string(what) + " (needs " + std::to_string(n) +
                          " bytes, " + std::to_string(Left()) + " left)");
            return nullptr;
        }
        const std::uint8_t* p = bytes.data() + pos;
        pos += n;
        return p;
    }

    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    // Doubles as the failed flag: empty means that all is well so far, so a failure text must not
    // be empty.
    std::string error;
};

// Only for messages. It takes a raw byte, not a RecordType, because the byte found in a damaged
// file may be none of the known ones.
std::string RecordName(std::uint8_t type) {
    switch (type) {
        case kSerializedStreamHeader:
            return "serialisation header (type 0)";
        case kClassWithMembersAndTypes:
            return "class record with member names and types (type 5)";
        case kMessageEnd:
            return "message end (type 11)";
        case kBinaryLibrary:
            return "library record (type 12)";
        default:
            return "record type " + std::to_string(type);
    }
}

bool ExpectRecord(Cursor& c, std::uint8_t expected) {
    // The offset is noted before the read, so a wrong type is reported at its own byte and not at
    // the one after it.
    const std::size_t at = c.Offset();
    std::uint8_t type = 0;
    if (!c.U8("the record type of the " + RecordName(expected), type)) return false;
    if (type != expected)
        return c.Fail(at, "expected the " + RecordName(expected) + ", found " + RecordName(type));
    return true;
}

bool ExpectI32(Cursor& c, std::string_view what, std::int32_t expected) {
    const std::size_t at = c.Offset();
    std::int32_t v = 0;
    if (!c.I32(what, v)) return false;
    if (v != expected)
        return c.Fail(
            at, std::string(what) + " is " + std::to_string(v) + ", expected " + std::to_string(expected));
    return true;
}

bool PositiveId(Cursor& c, std::string_view what, std::int32_t& out) {
    const std::size_t at = c.Offset();
    // `out` already holds the bad id when the check fails, so callers may use it only after a true
    // result.
    if (!c.I32(what, out)) return false;
    if (out <= 0)
        return c.Fail(at, std::string(what) + " is " + std::to_string(out) + ", expected a positive id");
    return true;
}

std::string PrimitiveName(std::uint8_t type) {
    switch (type) {
        case kBoolean:
            return "Boolean (1)";
        case kInt32:
            return "Int32 (8)";
        case kSingle:
            return "Single (11)";
        default:
            return "primitive type " + std::to_string(type);
    }
}

bool ReadBool(Cursor& c, std::string_view what, bool& out) {
    const std::size_t at = c.Offset();
    std::uint8_t b = 0;
    if (!c.U8(what, b)) return false;
    // Only the two bytes the encoder can produce are taken; a 2 is an error and not another form
    // of true.
    if (b > 1) return c.Fail(at, std::string(what) + " is " + std::to_string(b) + ", expected 0 or 1");
    out = b == 1;
    return true;
}

// The whole record, in file order. Returns false with the cursor's error set.
bool Decode(Cursor& c, SaveDecodeResult& result) {
    // Serialisation header.
    if (!ExpectRecord(c, kSerializedStreamHeader)) return false;
    // The root id comes before the object it names, so it is kept with its offset and compared
    // once the object id is known. Ids of 5, 5 and 7 for root, object and library are as good as
    // the encoder's 1, 1 and 2.
    const std::size_t rootAt = c.Offset();
    std::int32_t rootId = 0;
    if (!c.I32("the root id", rootId)) return false;
    if (!ExpectI32(c, "the header id", kNoHeaders)) return false;
    if (!ExpectI32(c, "the major version", kMajorVersion)) return false;
    if (!ExpectI32(c, "the minor version", kMinorVersion)) return false;

    // Library record: any name, as long as it is one.
    if (!ExpectRecord(c, kBinaryLibrary)) return false;
    std::int32_t libraryId = 0;
    if (!PositiveId(c, "the library id", libraryId)) return false;
    const std::size_t nameAt = c.Offset();
    std::string_view libraryName;
    if (!c.String("the library name", libraryName)) return false;
    if (libraryName.empty()) return c.Fail(nameAt, "the library name is empty");
    if (!IsUtf8(libraryName)) return c.Fail(nameAt, "the library name is not UTF-8");
    // Copied out of the file's bytes, and kept in the result even if a later step fails.
    result.libraryName = std::string(libraryName);

    // Class record: its info, member types, library, then the values.
    if (!ExpectRecord(c, kClassWithMembersAndTypes)) return false;
    const std::size_t objectAt = c.Offset();
    std::int32_t objectId = 0;
    if (!PositiveId(c, "the object id", objectId)) return false;
    if (objectId == libraryId)
        return c.Fail(objectAt, "the object id " + std::to_string(objectId) + " is also the library id");
    if (rootId != objectId)
        return c.Fail(rootAt, "the root id " + std::to_string(rootId) + " is not the object id " +
                                  std::to_string(objectId) + " of the record");
    const std::size_t classAt = c.Offset();
    std::string_view className;
    if (!c.String("the class name", className)) return false;
    if (className != kClassName)
        return c.Fail(classAt, "the class is " + Quote(className) + ", expected " + Quote(kClassName));

    const std::size_t countAt = c.Offset();
    std::int32_t count = 0;
    if (!c.I32("the member count", count)) return false;
    // Each member takes at least one byte for its name: a count above the bytes left cannot be real.
    if (count < 0) return c.Fail(countAt, "the member count " + std::to_string(count) + " is negative");
    // The negative case has to be ruled out first, as the cast to size_t would turn -1 into a huge
    // count.
    if (static_cast<std::size_t>(count) > c.Left())
        return c.Fail(countAt, "the member count " + std::to_string(count) + " is beyond the " +
                                   std::to_string(c.Left()) + " bytes left");
    if (static_cast<std::size_t>(count) != kMembers.size())
        return c.Fail(countAt, "the member count is " + std::to_string(count) + ", expected " +
                                   std::to_string(kMembers.size()));

    // The record holds three separate runs: all the names, then all the binary types, then all the
    // primitive types. That is why there are three loops and not one loop over the members.
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
        const std::size_t at = c.Offset();
        std::string_view name;
        if (!c.String("the name of member " + std::to_string(i + 1), name)) return false;
        if (name != kMembers[i].name)
            return c.Fail(at, "member " + std::to_string(i + 1) + " is " + Quote(name) + ", expected " +
                                  Quote(kMembers[i].name));
    }
    for (const Member& m : kMembers) {
        const std::size_t at = c.Offset();
        std::uint8_t binaryType = 0;
        if (!c.U8("the binary type of " + std::string(m.name), binaryType)) return false;
        if (binaryType != kBinaryTypePrimitive)
            return c.Fail(at, std::string(m.name) + " has binary type " + std::to_string(binaryType) +
                                  ", expected 0 (primitive)");
    }
    for (const Member& m : kMembers) {
        const std::size_t at = c.Offset();
        std::uint8_t type = 0;
        if (!c.U8("the primitive type of " + std::string(m.name), type)) return false;
        if (type != m.type)
            return c.Fail(at, std::string(m.name) + " is " + PrimitiveName(type) + ", expected " +
                                  PrimitiveName(m.type));
    }
    const std::size_t classLibraryAt = c.Offset();
    std::int32_t classLibraryId = 0;
    if (!c.I32("the library id of the class", classLibraryId)) return false;
    // Ties the class to the library record read earlier; the encoder writes kLibraryId in both
    // places.
    if (classLibraryId != libraryId)
        return c.Fail(classLibraryAt, "the class names library id " + std::to_string(classLibraryId) +
                                          ", but the library record is " + std::to_string(libraryId));

    // Values in kMembers order; the type checks above make these the only possible layout.
    GameData data;
    // The || chain reads from left to right and stops at the first failure, so the order of the
    // calls is the order in the file. The six values take 21 bytes: five of four bytes and one for
    // the Boolean.
    if (!c.I32("the value of level", data.level) || !c.I32("the value of keyCount", data.keyCount) ||
        !c.I32("the value of currencyCount", data.currencyCount) ||
        !c.F32("the value of currentRewardLoadingPercent", data.currentRewardLoadingPercent) ||
        !c.I32("the value of currentWeaponID", data.currentWeaponID) ||
        !ReadBool(c, "the value of hasDisplayTuto", data.hasDisplayTuto))
        return false;

    if (!ExpectRecord(c, kMessageEnd)) return false;
    // The message end has to be the last byte, so a good record with something appended is
    // refused.
    if (c.Left() != 0)
        return c.Fail(c.Offset(), std::to_string(c.Left()) + " trailing bytes after the message end");

    // Set only after the last check, so a record that fails half way never hands out some of its
    // fields.
    result.data = data;
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeGameData(const GameData& data, std::string_view libraryName) {
    std::vector<std::uint8_t> bytes;
    // Uses the overload below, so both forms give the same bytes.
    EncodeGameData(data, bytes, libraryName);
    return bytes;
}

void EncodeGameData(const GameData& data, std::vector<std::uint8_t>& out, std::string_view libraryName) {
    // clear() keeps the vector's capacity, so a buffer that is used again only grows when a record
    // is longer than its room.
    out.clear();
    Writer w(out);
    w.U8(kSerializedStreamHeader);
    // Equal to the object id of the class record, as the decoder demands.
    w.I32(kObjectId);  // root: the class record below
    w.I32(kNoHeaders);
    w.I32(kMajorVersion);
    w.I32(kMinorVersion);

    w.U8(kBinaryLibrary);
    w.I32(kLibraryId);
    w.String(libraryName);

    w.U8(kClassWithMembersAndTypes);
    w.I32(kObjectId);
    w.String(kClassName);
    w.I32(static_cast<std::int32_t>(kMembers.size()));
    for (const Member& m : kMembers) w.String(m.name);
    // One byte for each member, all the same, since every member is a primitive; the types that
    // tell them apart follow as a run of their own.
    for (std::size_t i = 0; i < kMembers.size(); ++i) w.U8(kBinaryTypePrimitive);
    for (const Member& m : kMembers) w.U8(m.type);
    w.I32(kLibraryId);

    // Must follow the order of `kMembers`, because the types written above tell the reader how to
    // take these bytes apart. Decode lists the same six in the same order.
    w.I32(data.level);
    w.I32(data.keyCount);
    w.I32(data.currencyCount);
    w.F32(data.currentRewardLoadingPercent);
    w.I32(data.currentWeaponID);
    w.U8(data.hasDisplayTuto ? 1 : 0);

    w.U8(kMessageEnd);
}

SaveDecodeResult DecodeGameData(std::span<const std::uint8_t> bytes) {
    SaveDecodeResult result;
    Cursor c(bytes);
    // Exactly one of `data` and `error` is filled on return: Decode sets the record only at its
    // end, and each of its failures leaves a text in the cursor. An empty input fails at once on
    // the first record type, at byte 0.
    if (!Decode(c, result)) {
        result.data.reset();
        result.error = c.Error();
    }
    return result;
}

}  // namespace Brantik

/*
 * Parses strict JSON, with comments if asked, into an nlohmann::json by recursive descent.
 * ReadJsonText hands the text to a Reader, whose Document reads one value with optional space
 * around it. Value picks a method by the first character, and Object and Array call Value again
 * for what they hold. They all share one cursor, which only moves forward, so there is no second
 * try: a false from any of them ends the whole read, with no message or position.
 */
#include "platform/core/JsonText.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace eng {

namespace {

// Holds pointers into the text, not a copy, so the text must outlive it. The cursor is not
// rewound, so one Reader serves one Document call.
class Reader {
public:
    Reader(std::string_view text, JsonComments comments)
        : at(text.data()), end(text.data() + text.size()), comments(comments == JsonComments::Allowed) {}

    // Text that is empty or all space fails, and so does anything but space after the value, as in
    // "1 2".
    bool Document(nlohmann::json& out) {
        if (!SkipSpace() || at == end) return false;
        if (!Value(out, 0)) return false;
        return SkipSpace() && at == end;
    }

private:
    // Deeper than any content; nlohmann's parser takes what is deeper without recursing.
    static constexpr int kMaxDepth = 200;

    const char* at;
    const char* end;
    bool comments;

    // Whitespace and comments; false on a comment that does not close or a lone '/'.
    bool SkipSpace() {
        while (at != end) {
            const char c = *at;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++at;
            } else if (c == '/') {
                if (!comments || end - at < 2) return false;
                if (at[1] == '/') {
                    at += 2;
                    while (at != end && *at != '\n' && *at != '\r') ++at;
                } else if (at[1] == '*') {
                    at += 2;
                    for (;;) {
                        if (end - at < 2) return false;
                        if (at[0] == '*' && at[1] == '/') break;
                        ++at;
                    }
                    at += 2;
                } else {
                    return false;
                }
            } else {
                // The character is left unread for the caller. Reaching the end returns true as
                // well, so callers test for the end themselves.
                return true;
            }
        }
        return true;
    }

    bool Literal(std::string_view word) {
        // The length test comes first so that the view cannot run past the end. What follows the
        // word is left to the caller, so "truex" is refused there, at the x.
        if (static_cast<std::size_t>(end - at) < word.size() || std::string_view(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }

    // Expects the cursor on the value's first character, with space already skipped. depth counts
    // the containers around the value, 0 at the top.
    bool Value(nlohmann::json& out, int depth) {
        if (at == end) return false;
        switch (*at) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                // The comma expression stores the value and yields true, but runs only once the
                // word has matched.
                return Literal("true") && (out = true, true);
            case 'f':
                return Literal("false") && (out = false, true);
            case 'n':
                return Literal("null") && (out = nullptr, true);
            default:
                return Number(out);
        }
    }

    bool Object(nlohmann::json& out, int depth) {
        // The outermost container has depth 1, so 200 nested ones pass and the 201st fails, which
        // bounds the recursion.
        if (depth > kMaxDepth) return false;
        ++at;
        out = nlohmann::json::object();
        // Refers into out itself, so out must not be reassigned while the loop runs.
        auto& members = out.get_ref<nlohmann::json::object_t&>();
        if (!SkipSpace()) return false;
        if (at != end && *at == '}') {
            ++at;
            return true;
        }
        for (;;) {
            std::string key;
            if (at == end || *at != '"' || !String(key) || !SkipSpace()) return false;
            if (at == end || *at != ':') return false;
            ++at;
            if (!SkipSpace()) return false;
            nlohmann::json value;
            if (!Value(value, depth) || !SkipSpace()) return false;
            members[std::move(key)] = std::move(value);  // a repeated key keeps its last value
            if (at == end) return false;
            if (*at == '}') {
                ++at;
                return true;
            }
            if (*at != ',') return false;
            // Another key must follow a comma, so a closing brace here fails the quote test at the
            // top of the loop.
            ++at;
            if (!SkipSpace()) return false;
        }
    }

    bool Array(nlohmann::json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++at;
        out = nlohmann::json::array();
        auto& items = out.get_ref<nlohmann::json::array_t&>();
        if (!SkipSpace()) return false;
        if (at != end && *at == ']') {
            ++at;
            return true;
        }
        for (;;) {
            // Adds a null and parses into it in place. The nested call touches only that element,
            // so the reference from back() stays valid.
            items.emplace_back();
            if (!Value(items.back(), depth) || !SkipSpace()) return false;
            if (at == end) return false;
            if (*at == ']') {
                ++at;
                return true;
            }
            if (*at != ',') return false;
            // The loop now demands a value, so "[1,]" reaches Number with the bracket and fails.
            ++at;
            if (!SkipSpace()) return false;
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four hex digits and moves the cursor only if all are valid: 00e9 gives 14 * 16
    // + 9 = 233.
    bool CodeUnit(std::uint32_t& unit) {
        if (end - at < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = Hex(at[i]);
            if (h < 0) return false;
            unit = unit * 16 + static_cast<std::uint32_t>(h);
        }
        at += 4;
        return true;
    }

    // Writes the shortest form that holds cp, with six bits in each trailing byte: 0x20AC becomes
    // E2 82 AC. Surrogates must be joined or refused before the call.
    static void AppendUtf8(std::string& s, std::uint32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes (Unicode's table of them), copied.
    bool Utf8(std::string& s) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
        const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(at[i]); };
        const unsigned char lead = byte(0);
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        // C0 and C1 are left out because they could only start overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // A second byte below A0 would make an overlong form of a two-byte character.
            if (lead == 0xE0) low = 0xA0;
            // From A0 up the sequence would encode a surrogate, D800 to DFFF.
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            // Above 8F the sequence would pass U+10FFFF, the last code point.
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - at < length) return false;
        if (byte(1) < low || byte(1) > high) return false;
        for (int i = 2; i < length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
        s.append(at, static_cast<std::size_t>(length));
        at += length;
        return true;
    }

    // Expects the cursor on the opening quote. On success it stands past the closing one, and the
    // decoded text has been appended to s.
    bool String(std::string& s) {
        ++at;  // the opening quote
        for (;;) {
            // Plain ASCII is appended as one run, which ends at a quote, a backslash, a control
            // character, a non-ASCII byte or the end of the text.
            const char* run = at;
            while (at != end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20 &&
                   static_cast<unsigned char>(*at) < 0x80)
                ++at;
            s.append(run, static_cast<std::size_t>(at - run));
            if (at == end) return false;
            const unsigned char c = static_cast<unsigned char>(*at);
            if (c == '"') {
                ++at;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!Utf8(s)) return false;
                continue;
            }
            // A backslash.
            if (end - at < 2) return false;
            const char e = at[1];
            at += 2;
            switch (e) {
                case '"':
                    s += '"';
                    break;
                case '\\':
                    s += '\\';
                    break;
                case '/':
                    s += '/';
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'u': {
                    std::uint32_t unit = 0;
                    if (!CodeUnit(unit)) return false;
                    // A low surrogate with no high one before it is no character.
                    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        std::uint32_t second = 0;
                        if (end - at < 2 || at[0] != '\\' || at[1] != 'u') return false;
                        at += 2;
                        if (!CodeUnit(second) || second < 0xDC00 || second > 0xDFFF) return false;
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                        // = 0x1F600.
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00);
                    }
                    AppendUtf8(s, unit);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // As nlohmann reads them: an integer is signed when negative, unsigned otherwise, and a double
    // when it has a fraction or an exponent or does not fit 64 bits.
    bool Number(nlohmann::json& out) {
        const char* start = at;
        if (at != end && *at == '-') ++at;
        if (at == end || !Digit(*at)) return false;
        // A leading zero stands alone: in "01" the 1 is left over, and the caller refuses it.
        if (*at == '0')
            ++at;
        else
            while (at != end && Digit(*at)) ++at;
        bool integer = true;
        if (at != end && *at == '.') {
            integer = false;
            ++at;
            if (at == end || !Digit(*at)) return false;
            while (at != end && Digit(*at)) ++at;
        }
        if (at != end && (*at == 'e' || *at == 'E')) {
            integer = false;
            ++at;
            if (at != end && (*at == '+' || *at == '-')) ++at;
            if (at == end || !Digit(*at)) return false;
            while (at != end && Digit(*at)) ++at;
        }
        // 18446744073709551615 still fits and stays unsigned; one more is out of range and falls
        // through to the double below.
        if (integer) {
            if (*start == '-') {
                std::int64_t v = 0;
                if (auto r = std::from_chars(start, at, v); r.ec == std::errc() && r.ptr == at) {
                    out = v;
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                if (auto r = std::from_chars(start, at, v); r.ec == std::errc() && r.ptr == at) {
                    out = v;
                    return true;
                }
            }
        }
        double v = 0;
        auto r = std::from_chars(start, at, v);
        if (r.ec != std::errc() || r.ptr != at) return false;  // beyond a double: nlohmann says so
        out = v;
        return true;
    }
};

}  // namespace

bool ReadJsonText(std::string_view text, nlohmann::json& out, JsonComments comments) {
    // nlohmann ends a comment at a zero byte: such a text is left to it, and its message.
    if (text.find('\0') != std::string_view::npos) return false;
    // Parsed into a local first, so a failure partway leaves the caller's out untouched.
    nlohmann::json value;
    if (!Reader(text, comments).Document(value)) return false;
    out = std::move(value);
    return true;
}

}  // namespace eng

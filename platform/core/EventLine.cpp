/*
 * Writes an event as one JSON object into the caller's buffer. WriteEventLine first gathers the
 * type, the optional stamp and the fields in a fixed array on the stack, sorted by name with one
 * entry per name, and only then turns them into text through AppendString and AppendValue. The
 * entries hold views of the names, not copies, so the names must stay alive until the call
 * returns. The helpers add to the end of the buffer and leave what stood there before them alone.
 */
#include "platform/core/EventLine.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/core/Assert.h"

namespace eng {

namespace {

struct Entry {
    std::string_view name;
    EventValue value{false};
};

void AppendHex4(std::string& out, unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\u00";
    out += kDigits[(value >> 4) & 0xF];
    out += kDigits[value & 0xF];
}

void AppendAscii(std::string& out, unsigned char c) {
    switch (c) {
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        default:
            break;
    }
    if (c <= 0x1F)
        AppendHex4(out, c);
    else
        out += static_cast<char>(c);
}

// A quoted string. Well-formed UTF-8 is copied; each maximal ill-formed run becomes one U+FFFD and
// the byte that broke a sequence is read again as a possible start, as the JSON library does.
void AppendString(std::string& out, std::string_view text) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    out += '"';
    // Length of the output up to the last finished character. Bytes of a sequence are copied as
    // they come, so a broken one is undone by cutting back to here.
    std::size_t lastAccepted = out.size();
    int needed = 0;  // continuation bytes still to come
    unsigned char low = 0x80, high = 0xBF;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (needed > 0) {
            if (c >= low && c <= high) {
                out += static_cast<char>(c);
                // Only the first continuation byte can have a narrowed range; the later ones take
                // the full 0x80 to 0xBF.
                low = 0x80, high = 0xBF;
                if (--needed == 0) lastAccepted = out.size();
                continue;
            }
            // For the bytes E2 82 41, the first two are already copied when 41 fails the range;
            // they are cut off, one U+FFFD goes in, and 41 is read again as "A".
            out.resize(lastAccepted);
            out += kReplacement;
            lastAccepted = out.size();
            needed = 0;
            low = 0x80, high = 0xBF;
            // Cannot wrap below zero, since a lead byte came before; with needed back at 0, the
            // byte is not sent here a second time.
            --i;  // this byte may start a sequence of its own
            continue;
        }
        if (c < 0x80) {
            AppendAscii(out, c);
            lastAccepted = out.size();
            continue;
        }
        // The well-formed leads and the range each allows for its first continuation byte.
        if (c >= 0xC2 && c <= 0xDF) {
            needed = 1;
        } else if (c == 0xE0) {
            // A second byte below A0 would be an overlong form of a shorter sequence; the F0 case
            // raises its limit for the same reason.
            needed = 2, low = 0xA0;
        } else if (c == 0xED) {
            // ED followed by A0 or more would encode a UTF-16 surrogate, which UTF-8 does not
            // allow.
            needed = 2, high = 0x9F;
        } else if (c >= 0xE1 && c <= 0xEF) {
            needed = 2;
        } else if (c == 0xF0) {
            needed = 3, low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            needed = 3;
        } else if (c == 0xF4) {
            // Above F4 8F lie values past U+10FFFF, the last code point.
            needed = 3, high = 0x8F;
        } else {
            out += kReplacement;
            lastAccepted = out.size();
            continue;
        }
        out += static_cast<char>(c);
    }
    if (needed > 0) {
        // The text ended inside a sequence, so its partial bytes give way to one replacement.
        out.resize(lastAccepted);
        out += kReplacement;
    }
    out += '"';
}

void AppendValue(std::string& out, const EventValue& value) {
    char buffer[64];
    char* end = buffer;
    switch (value.kind) {
        case EventValue::Kind::Flag:
            out += value.flag ? "true" : "false";
            return;
        case EventValue::Kind::Integer:
            end = std::to_chars(buffer, buffer + sizeof buffer, value.integer).ptr;
            break;
        case EventValue::Kind::Unsigned:
            end = std::to_chars(buffer, buffer + sizeof buffer, value.whole).ptr;
            break;
        case EventValue::Kind::Number:
            // JSON has no way to write NaN or infinity.
            if (!std::isfinite(value.number)) {
                out += "null";
                return;
            }
            // The JSON library's own shortest form, so that every number reads as it always did.
            end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value.number);
            break;
        case EventValue::Kind::Text:
            AppendString(out, value.text);
            return;
    }
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace

void WriteEventLine(std::string& out, std::string_view type, const EventStamp* stamp,
                    std::initializer_list<EventField> fields) {
    Entry entries[kMaxEventFields];
    int count = 0;
    auto add = [&](std::string_view name, EventValue value) {
        // Kept in name order as they come; a name seen before takes the new value in its place.
        int at = 0;
        while (at < count && entries[at].name < name) ++at;
        if (at < count && entries[at].name == name) {
            entries[at].value = value;
            return;
        }
        ENG_ASSERT(count < kMaxEventFields, "an event has more fields than a line holds");
        if (count == kMaxEventFields) return;
        // Shifts from the end down, so each entry is copied before its slot is overwritten.
        for (int i = count; i > at; --i) entries[i] = entries[i - 1];
        entries[at] = {name, value};
        ++count;
    };
    add("event", type);
    if (stamp) {
        add("frame", stamp->frame);
        add("game_time", stamp->gameTime);
        add("real_time", stamp->realTime);
        add("time_scale", stamp->timeScale);
    }
    // Added last, so a caller's field named "frame" or "event" replaces the value set above.
    for (const EventField& field : fields) add(field.name, field.value);

    out.clear();
    out += '{';
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        AppendString(out, entries[i].name);
        out += ':';
        AppendValue(out, entries[i].value);
    }
    out += '}';
}

}  // namespace eng

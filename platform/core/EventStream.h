#pragma once
// Machine-readable game events (level start, kill, score, save, warning, ...), one JSON object a
// line when the game runs with --events. Emitting costs nothing while no stream is open; callers on
// hot paths check Enabled() before building the fields. An open stream writes each line into a
// buffer it keeps, so an event allocates nothing. Each world has its own stream (writer and clock);
// the static calls reach the current world's (World::Current()).

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

// One field's value in an event: a flag, a whole number, a number or a text. Kept apart from the JSON
// library so that the game's files can emit events without it; written as JSON would write the same
// C++ value (an unsigned count stays unsigned, a float is widened to a double).
class EventValue {
public:
    enum class Kind { Flag, Integer, Unsigned, Number, Text };
    EventValue(bool flag) : kind(Kind::Flag), flag(flag) {}
    EventValue(int i) : kind(Kind::Integer), integer(i) {}
    EventValue(long i) : kind(Kind::Integer), integer(i) {}
    EventValue(long long i) : kind(Kind::Integer), integer(i) {}
    EventValue(unsigned u) : kind(Kind::Unsigned), whole(u) {}
    EventValue(unsigned long u) : kind(Kind::Unsigned), whole(u) {}
    EventValue(unsigned long long u) : kind(Kind::Unsigned), whole(u) {}
    EventValue(float f) : kind(Kind::Number), number(f) {}
    EventValue(double d) : kind(Kind::Number), number(d) {}
    EventValue(const char* s) : kind(Kind::Text), text(s) {}
    EventValue(std::string_view s) : kind(Kind::Text), text(s) {}
    EventValue(const std::string& s) : kind(Kind::Text), text(s) {}

    Kind kind;
    union {
        bool flag;
        long long integer;
        unsigned long long whole;
        double number;
    };
    std::string_view text;  // valid for the Emit call only
};

struct EventField {
    std::string_view name;
    EventValue value;
};

// The frame number and clocks stamped on every event, as "frame", "game_time", "real_time" and
// "time_scale".
struct EventStamp {
    long long frame = 0;
    double gameTime = 0, realTime = 0;
    float timeScale = 1;
};

class EventStream {
public:
    // Gets each line as compact JSON, without its newline; the text is valid for the call only.
    // Bytes that are not UTF-8 (a path or a file name can hold any) become U+FFFD.
    using Writer = std::function<void(std::string_view line)>;

    static bool Enabled();
    // The line gets "event" = type, the frame number and the game and real times, then `fields`.
    static void Emit(std::string_view type, std::initializer_list<EventField> fields = {});
    // Installs the writer (one at a time); an empty writer closes the stream.
    static void SetWriter(Writer writer);
    // Supplies the frame number and clocks stamped on every event; none stamps nothing.
    static void SetClock(std::function<EventStamp()> clock);
};

}  // namespace eng

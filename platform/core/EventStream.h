#pragma once
// Machine-readable game events (level start, kill, score, save, warning, ...), one JSON object a
// line when the game runs with --events. Emitting costs nothing while no stream is open; callers on
// hot paths check Enabled() before building the fields. Each world has its own stream (writer and
// clock); the static calls reach the current world's (World::Current()).

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace eng {

class EventStream {
public:
    using Writer = std::function<void(const nlohmann::json&)>;

    static bool Enabled();
    // `fields` gets "event" = type plus the frame number and the game and real times.
    static void Emit(std::string_view type, nlohmann::json fields = nlohmann::json::object());
    // Installs the writer (one at a time); an empty writer closes the stream.
    static void SetWriter(Writer writer);
    // Supplies the frame number and clocks stamped on every event.
    static void SetClock(std::function<void(nlohmann::json&)> stamp);
    // One line of the stream: compact JSON. Bytes that are not UTF-8 (a path or a file name can hold
    // any) become U+FFFD instead of failing the line.
    static std::string Format(const nlohmann::json& event);
};

}  // namespace eng

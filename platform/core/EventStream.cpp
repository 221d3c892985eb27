#include "platform/core/EventStream.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

namespace eng {

namespace {
EventStream::Writer& CurrentWriter() {
    static EventStream::Writer writer;
    return writer;
}
std::function<void(nlohmann::json&)>& Stamp() {
    static std::function<void(nlohmann::json&)> stamp;
    return stamp;
}
}  // namespace

bool EventStream::Enabled() {
    return static_cast<bool>(CurrentWriter());
}

namespace {
nlohmann::json ToJson(const EventValue& value) {
    switch (value.kind) {
        case EventValue::Kind::Flag:
            return value.flag;
        case EventValue::Kind::Integer:
            return value.integer;
        case EventValue::Kind::Unsigned:
            return value.whole;
        case EventValue::Kind::Number:
            return value.number;
        case EventValue::Kind::Text:
            break;
    }
    return std::string(value.text);
}
}  // namespace

void EventStream::Emit(std::string_view type, std::initializer_list<EventField> fields) {
    if (!Enabled()) return;
    // An event is a report: whatever goes wrong writing it, the game goes on without that line.
    try {
        nlohmann::json line = nlohmann::json::object();
        line["event"] = type;
        if (Stamp()) Stamp()(line);
        for (const EventField& field : fields) line[std::string(field.name)] = ToJson(field.value);
        CurrentWriter()(line);
    } catch (const std::exception& e) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            std::fprintf(stderr, "tarvo: an event could not be written (%s); going on\n", e.what());
    }
}

std::string EventStream::Format(const nlohmann::json& event) {
    return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void EventStream::SetWriter(Writer writer) {
    CurrentWriter() = std::move(writer);
}
void EventStream::SetClock(std::function<void(nlohmann::json&)> stamp) {
    Stamp() = std::move(stamp);
}

}  // namespace eng

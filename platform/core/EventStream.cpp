#include "platform/core/EventStream.h"

#include <atomic>
#include <cstdio>
#include <exception>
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

void EventStream::Emit(std::string_view type, nlohmann::json fields) {
    if (!Enabled()) return;
    // An event is a report: whatever goes wrong writing it, the game goes on without that line.
    try {
        nlohmann::json line = nlohmann::json::object();
        line["event"] = type;
        if (Stamp()) Stamp()(line);
        for (auto& [key, value] : fields.items()) line[key] = value;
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

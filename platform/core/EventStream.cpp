#include "platform/core/EventStream.h"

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

bool EventStream::Enabled() { return static_cast<bool>(CurrentWriter()); }

void EventStream::Emit(std::string_view type, nlohmann::json fields) {
    if (!Enabled()) return;
    nlohmann::json line = nlohmann::json::object();
    line["event"] = type;
    if (Stamp()) Stamp()(line);
    for (auto& [key, value] : fields.items()) line[key] = value;
    CurrentWriter()(line);
}

void EventStream::SetWriter(Writer writer) { CurrentWriter() = std::move(writer); }
void EventStream::SetClock(std::function<void(nlohmann::json&)> stamp) { Stamp() = std::move(stamp); }

}  // namespace eng

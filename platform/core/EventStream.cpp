#include "platform/core/EventStream.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "platform/core/EventLine.h"
#include "platform/core/World.h"

namespace eng {

namespace {
// Each world has its own stream: a content check or a preview beside a running game writes nothing
// into the game's.
struct Stream {
    Stream() { line.reserve(1024); }
    EventStream::Writer writer;
    std::function<EventStamp()> clock;
    // Grows to the longest line once, then every line reuses it.
    std::string line;
    bool writing = false;
};
Stream& CurrentStream() {
    return World::Current().Local<Stream>();
}
}  // namespace

bool EventStream::Enabled() {
    // A warning logged while no world exists (start-up, shut-down) has no stream to go to.
    return World::HasCurrent() && static_cast<bool>(CurrentStream().writer);
}

void EventStream::Emit(std::string_view type, std::initializer_list<EventField> fields) {
    if (!Enabled()) return;
    // An event is a report: whatever goes wrong writing it, the game goes on without that line.
    try {
        Stream& stream = CurrentStream();
        EventStamp stamp;
        if (stream.clock) stamp = stream.clock();
        if (stream.writing) {
            // An event from inside the writer: the kept line is still being written.
            std::string nested;
            WriteEventLine(nested, type, stream.clock ? &stamp : nullptr, fields);
            stream.writer(nested);
            return;
        }
        WriteEventLine(stream.line, type, stream.clock ? &stamp : nullptr, fields);
        stream.writing = true;
        struct Done {
            bool& writing;
            ~Done() { writing = false; }
        } done{stream.writing};
        stream.writer(stream.line);
    } catch (const std::exception& e) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            std::fprintf(stderr, "tarvo: an event could not be written (%s); going on\n", e.what());
    }
}

void EventStream::SetWriter(Writer writer) {
    CurrentStream().writer = std::move(writer);
}
void EventStream::SetClock(std::function<EventStamp()> clock) {
    CurrentStream().clock = std::move(clock);
}

}  // namespace eng

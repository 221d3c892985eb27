/*
 * Every message takes one path through Write: Debug, Info, Warning and Replay all end there. It
 * passes the verbose filter, then a hold on the writing thread, then standard error, then the
 * thread's mute count, and last the sinks. The sink list, its id counter and the two settings are
 * shared by all threads, while the hold and the mute count belong to one thread each. LogHold and
 * LogCapture are scoped: one diverts its thread's messages, the other registers itself as a sink.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace eng {

namespace {
struct SinkEntry {
    int id;
    Log::Sink sink;
};
std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
bool& VerboseFlag() {
    static bool verbose = false;
    return verbose;
}
int& NextId() {
    static int next = 1;
    return next;
}
std::mutex& SinksMutex() {
    static std::mutex mutex;
    return mutex;
}
// The innermost hold on this thread; each hold keeps the one it replaced in `outer`, so they form
// a stack.
thread_local LogHold* heldHere = nullptr;
// A count, not a flag, so that the end of a nested mute does not lift the outer one.
thread_local int sinksMutedHere = 0;
}  // namespace

void Log::Debug(std::string_view tag, std::string_view text) {
    Write(LogLevel::Debug, tag, text);
}
void Log::Info(std::string_view tag, std::string_view text) {
    Write(LogLevel::Info, tag, text);
}
void Log::Warning(std::string_view tag, std::string_view text) {
    Write(LogLevel::Warning, tag, text);
}

void Log::Write(LogLevel level, std::string_view tag, std::string_view text) {
    // The filter comes before the hold, so a debug line dropped here is not there to replay later,
    // even if verbose is switched on by then.
    if (level == LogLevel::Debug && !VerboseFlag()) return;
    if (heldHere) {
        heldHere->messages.push_back({level, std::string(tag), std::string(text)});
        return;
    }
    if (Echo()) {
        const char* name = level == LogLevel::Warning ? "warning"
                           : level == LogLevel::Info  ? "info"
                                                      : "debug";
        // A string_view need not end in a zero byte, so the lengths are passed as precisions.
        std::fprintf(stderr, "[%s] %.*s: %.*s\n", name, static_cast<int>(tag.size()), tag.data(),
                     static_cast<int>(text.size()), text.data());
    }
    if (sinksMutedHere > 0) return;
    // A sink may add or remove sinks; walk a copy, made under the lock and called outside it.
    std::vector<SinkEntry> sinks;
    {
        std::lock_guard lock(SinksMutex());
        if (Sinks().empty()) return;
        sinks = Sinks();
    }
    LogMessage message{level, std::string(tag), std::string(text)};
    for (auto& entry : sinks) entry.sink(message);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(SinksMutex());
    int id = NextId()++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(SinksMutex());
    auto& sinks = Sinks();
    // An id that is not in the list erases nothing.
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetEchoToStderr(bool on) {
    Echo() = on;
}
void Log::SetVerbose(bool on) {
    VerboseFlag() = on;
}
bool Log::Verbose() {
    return VerboseFlag();
}

void Log::Replay(const std::vector<LogMessage>& messages) {
    // Going through Write again means that the settings, hold and mutes in force now apply, on the
    // calling thread.
    for (const LogMessage& m : messages) Write(m.level, m.tag, m.text);
}

Log::SinksMutedOnThisThread::SinksMutedOnThisThread() {
    ++sinksMutedHere;
}
Log::SinksMutedOnThisThread::~SinksMutedOnThisThread() {
    --sinksMutedHere;
}

LogHold::LogHold() : outer(heldHere) {
    heldHere = this;
}

// Holds on a thread must end in the reverse of the order they began, or `heldHere` would point at
// a dead one. Messages not taken by then are lost.
LogHold::~LogHold() {
    heldHere = outer;
}

LogCapture::LogCapture() {
    // The sink keeps `this`, so the capture must stay at its address until the destructor removes
    // the sink.
    sinkId = Log::AddSink([this](const LogMessage& m) { messages.push_back(m); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
}

std::vector<std::string> LogCapture::Warnings() const {
    std::vector<std::string> out;
    for (auto& m : messages)
        if (m.level == LogLevel::Warning) out.push_back(m.text);
    return out;
}

bool LogCapture::HasWarningContaining(std::string_view part) const {
    for (auto& m : messages)
        if (m.level == LogLevel::Warning && m.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace eng

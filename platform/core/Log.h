#pragma once
// The engine's log: debug lines, information and warnings, each with a subsystem tag ("save",
// "content", ...). Messages go to standard error and to every added sink (the event stream, test
// captures). Debug lines are dropped unless the log is verbose (--verbose). Any thread may write;
// sinks are called on the writing thread. Adding and removing sinks and the settings: main thread.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warning };

struct LogMessage {
    LogLevel level;
    std::string tag;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogMessage&)>;

    static void Debug(std::string_view tag, std::string_view text);
    static void Info(std::string_view tag, std::string_view text);
    static void Warning(std::string_view tag, std::string_view text);
    static void Write(LogLevel level, std::string_view tag, std::string_view text);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Standard error output on or off (tests keep it quiet; warnings still reach the sinks).
    static void SetEchoToStderr(bool on);
    // Debug lines on or off (off by default).
    static void SetVerbose(bool on);
    static bool Verbose();
    // Writes messages held by a LogHold, in their order, as if they were written now.
    static void Replay(const std::vector<LogMessage>& messages);

    // Messages written on this thread while one lives reach standard error only, not the sinks:
    // the window opens on one thread while the game, whose sinks those are, loads on another.
    class SinksMutedOnThisThread {
    public:
        SinksMutedOnThisThread();
        ~SinksMutedOnThisThread();
        SinksMutedOnThisThread(const SinksMutedOnThisThread&) = delete;
        SinksMutedOnThisThread& operator=(const SinksMutedOnThisThread&) = delete;
    };
};

// While it lives, the messages written on the thread that made it are kept here instead of written:
// loading on a background thread reports through the main thread's sinks (the event stream among
// them) when its result is taken, at the point where loading it there would have reported.
class LogHold {
public:
    LogHold();
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

    std::vector<LogMessage> Take() { return std::move(messages); }

private:
    friend class Log;
    LogHold* outer;
    std::vector<LogMessage> messages;
};

// Records every message while it lives; for tests and for --check-content.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogMessage>& Messages() const { return messages; }
    std::vector<std::string> Warnings() const;
    bool HasWarningContaining(std::string_view part) const;
    void Clear() { messages.clear(); }

private:
    int sinkId;
    std::vector<LogMessage> messages;
};

}  // namespace eng

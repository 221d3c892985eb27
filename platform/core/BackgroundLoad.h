#pragma once
// A value made on a thread of its own while the main thread goes on, for loading that does not depend
// on what the main thread builds (a content folder read whole). What the maker logs is held
// (LogHold) and written when the value is taken, on the taking thread, so the log and the event
// stream read as if it had been made there and then. Made and taken on the main thread.

#include <filesystem>
#include <future>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace eng {

template <typename T>
class BackgroundLoad {
public:
    // `source` names what is read, so a taker can tell whether this is what it wants.
    template <typename Make>
    BackgroundLoad(std::filesystem::path source, Make make)
        : from(std::move(source)), result(std::async(kLaunch, [make = std::move(make)]() mutable {
              LogHold hold;
              T value = make();
              return Made{std::move(value), hold.Take()};
          })) {}

    const std::filesystem::path& Source() const { return from; }

    // Waits until it is made, writes what it logged, and gives it. Once only.
    T Take() {
        Made made = result.get();
        Log::Replay(made.messages);
        return std::move(made.value);
    }

private:
    struct Made {
        T value;
        std::vector<LogMessage> messages;
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads makes it when it is taken.
    static constexpr std::launch kLaunch = std::launch::deferred;
#else
    static constexpr std::launch kLaunch = std::launch::async;
#endif

    std::filesystem::path from;
    std::future<Made> result;
};

}  // namespace eng

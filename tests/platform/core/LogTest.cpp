// The log's sinks hear every thread, except one that keeps its own messages from them for a while.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"

namespace eng {
namespace {

TEST(LogTest, AMutedThreadKeepsItsMessagesFromTheSinksWhileOtherThreadsStillReachThem) {
    LogCapture log;
    auto warnFromAnotherThread = [](const char* text) { std::thread([text] { Log::Warning("test", text); }).join(); };
    warnFromAnotherThread("another thread");
    {
        Log::SinksMutedOnThisThread muted;
        Log::Warning("test", "muted here");
        warnFromAnotherThread("another thread meanwhile");
    }
    Log::Warning("test", "here again");
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"another thread", "another thread meanwhile", "here again"}));
}

}  // namespace
}  // namespace eng

#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace eng {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    const std::string text =
        std::string(message) + " (" + condition + " is false at " + file + ":" + std::to_string(line) + ")";
    // Straight to standard error, not through the log: its sinks may be what is broken.
    std::fprintf(stderr, "tarvo: programmer error: %s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace eng

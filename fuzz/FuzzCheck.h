#pragma once
// What must hold for every input: a broken promise stops the run with the input saved by libFuzzer.

#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(condition, ...)                                                   \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "broken promise: %s: ", #condition);                  \
            std::fprintf(stderr, __VA_ARGS__);                                         \
            std::fprintf(stderr, "\n");                                                \
            std::abort();                                                              \
        }                                                                              \
    } while (0)

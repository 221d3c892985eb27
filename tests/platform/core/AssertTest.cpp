/*
 * Checks, in builds without NDEBUG, that a failed assertion ends the process and reports its
 * message, the expression, the file and the line.
 */
#include "platform/core/Assert.h"

#include <gtest/gtest.h>

namespace {

#ifndef NDEBUG
TEST(AssertDeathTest, ABrokenInvariantStopsADebugBuildWithItsMessageAndPlace) {
    int* pool = nullptr;
    EXPECT_DEATH(ENG_ASSERT(pool, "the pool is built before the first spawn"),
                 "programmer error: the pool is built before the first spawn \\(pool is false at "
                 ".*AssertTest.cpp:[0-9]+\\)");
}
#endif

}  // namespace

/*
 * Holds the process-wide atomic counter and returns it by reference.
 */
#include "platform/core/HeapCount.h"

namespace eng {

namespace {
std::atomic<long> gCount{0};
}

std::atomic<long>& HeapAllocationCount() {
    return gCount;
}

}  // namespace eng

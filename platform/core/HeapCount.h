#pragma once
// The number of heap allocations made so far, for the window's performance overlay. The game's
// executable counts them in its operator new; a program that does not leaves it at zero.

#include <atomic>

namespace eng {

std::atomic<long>& HeapAllocationCount();

}  // namespace eng

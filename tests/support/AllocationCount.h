#pragma once
// The count behind CountingAllocator.h, for the other source files of a program
// whose allocation operators one source file replaced by including that header.
// Without the replacement the count stays at 0, so a check that relies on it
// should first see it move.

#include <atomic>
#include <cstdint>

namespace robo::test {
inline std::atomic<std::uint64_t> g_allocations{0};
inline std::uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace robo::test

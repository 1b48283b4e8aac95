#pragma once
// Replaces the global allocation operators of the program that includes this
// header with counting ones, and defines a steady-state load for allocation
// checks. Include it from exactly one source file of a program; the program's
// other files read the count through AllocationCount.h.

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/Engine.h"
#include "support/AllocationCount.h"

namespace robo::test {

// Updates every frame and runs a sequence over reused waits on both clocks and
// frame waits: everything a steady frame does.
class SteadyBeat : public platform::Behaviour<SteadyBeat> {
 public:
  platform::WaitForSeconds scaled{0.05f};
  platform::WaitForSecondsRealtime real{0.1f};
  int beats = 0;
  void Start() override { StartCoroutine(Beat()); }
  void Update() override { ++beats; }

 private:
  platform::Sequence Beat() {
    for (;;) {
      co_await scaled;
      co_await real;
      co_await platform::NextFrame{};
      ++beats;
    }
  }
};
}  // namespace robo::test

// The replacements pair malloc with free by design; the compiler's check cannot
// see that across inlined standard-library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  robo::test::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// A steady frame allocates nothing: component updates, sequences resuming on
// reused waits on both clocks, and frame waits. Counted with replaced global
// allocation operators (this test program only counts; it changes nothing else).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/AdNetwork.h"
#include "platform/Event.h"
#include "platform/RemoteConfig.h"
#include "support/WorldFixture.h"

namespace {
// One total for the whole process: work done by the engine or the test itself between two readings
// counts as well.
std::atomic<std::uint64_t> g_allocations{0};
}

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The default array form of new calls this one, so arrays are counted too. A request for zero
// bytes asks malloc for one, because malloc(0) may return null and would then be reported as out
// of memory.
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both forms of delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace platform;

namespace {

class Beater : public Behaviour<Beater> {
 public:
  // The waits are members so that each round of Beat awaits the same two objects again.
  WaitForSeconds scaled{0.05f};
  WaitForSecondsRealtime real{0.1f};
  int beats = 0;
  void Start() override { StartCoroutine(Beat()); }
  void Update() override { ++beats; }
  Sequence Beat() {
    for (;;) {
      co_await scaled;
      co_await real;
      co_await NextFrame{};
      ++beats;
    }
  }
};

class AllocationTest : public robo::test::WorldFixture {};

TEST_F(AllocationTest, SteadyFrameAllocatesNothing) {
  for (int i = 0; i < 200; ++i) world().CreateGameObject("b").AddComponent<Beater>();
  // Warm-up: first-time allocations fall into these 100 frames, before the first reading.
  StepFrames(100, 1.0f / 60.0f);
  std::uint64_t before = g_allocations.load();
  StepFrames(300, 1.0f / 60.0f);
  EXPECT_EQ(g_allocations.load() - before, 0u);
  // The test would be worthless if the beats stopped.
  EXPECT_GT(world().FindObjectOfType<Beater>()->beats, 300);
}

class Listener : public Behaviour<Listener> {
 public:
  int calls = 0;
  void Hit() { ++calls; }
};

TEST_F(AllocationTest, RaisingAnEventAndIdleOutsideServicesAllocateNothing) {
  Event<> event;
  std::vector<Listener*> listeners;
  for (int i = 0; i < 20; ++i) {
    listeners.push_back(&world().CreateGameObject("l").AddComponent<Listener>());
    event.Add<&Listener::Hit>(*listeners.back());
  }
  // Whatever these two calls and the next five frames allocate stays outside the measured span.
  AdNetworkService(world());
  RemoteConfigService(world());
  StepFrames(5, 1.0f / 60.0f);
  std::uint64_t before = g_allocations.load();
  for (int i = 0; i < 100; ++i) event.Raise();
  StepFrames(100, 1.0f / 60.0f);
  EXPECT_EQ(g_allocations.load() - before, 0u);
  // Shows that the raises really reached a listener, once each.
  EXPECT_EQ(listeners.front()->calls, 100);
}

}  // namespace

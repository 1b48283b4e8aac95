// Engine layer costs, each against a hand-written baseline in the same run:
// frame updates, resumed sequences, sleeping sequences, and heap allocations in a
// steady frame (which must be zero).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

#include "BenchRatio.h"
#include "platform/Engine.h"

using namespace platform;

namespace {
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

// The replaced operators pair malloc with free by design; the compiler's check
// cannot see that across inlined standard-library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kCount = 10000;
constexpr float kFrame = 1.0f / 60.0f;

class Ticker : public Behaviour<Ticker> {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

// The baseline: the same objects' update as a bare loop of virtual calls.
struct BareBase {
  virtual ~BareBase() = default;
  virtual void Update() = 0;
};
struct BareTicker : BareBase {
  int ticks = 0;
  void Update() override { ++ticks; }
};

void BM_ComponentUpdates(benchmark::State& state) {
  World world;
  for (int i = 0; i < kCount; ++i) world.CreateGameObject("t").AddComponent<Ticker>();
  world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ComponentUpdates);

void BM_BareVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<BareBase>> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(std::make_unique<BareTicker>());
  for (auto _ : state) {
    for (auto& o : objects) o->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BareVirtualLoop);

class Host : public Behaviour<Host> {};

Sequence EveryFrame(int& counter) {
  for (;;) {
    ++counter;
    co_await NextFrame{};
  }
}

void BM_SequencesResumedPerFrame(benchmark::State& state) {
  World world;
  Host& host = world.CreateGameObject("host").AddComponent<Host>();
  std::vector<int> counters(kCount, 0);
  for (int i = 0; i < kCount; ++i) host.StartCoroutine(EveryFrame(counters[static_cast<std::size_t>(i)]));
  world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SequencesResumedPerFrame);

// The baseline: the same routine as a hand-written state machine, resumed by a
// loop over a list, as a frame loop would.
struct Machine {
  int* counter;
  int step = 0;
  void Resume() {
    switch (step) {
      case 0:
        ++*counter;
        step = 0;
        break;
    }
  }
};

void BM_StateMachinesResumedPerFrame(benchmark::State& state) {
  std::vector<int> counters(kCount, 0);
  std::vector<Machine> machines;
  for (int i = 0; i < kCount; ++i) machines.push_back(Machine{&counters[static_cast<std::size_t>(i)]});
  for (auto _ : state) {
    for (auto& m : machines) m.Resume();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_StateMachinesResumedPerFrame);

Sequence Sleeper() {
  co_await WaitForSeconds{1e6f};
}

// Frame cost with N sequences asleep and none due; must not grow with N.
void BM_FrameWithSleepingSequences(benchmark::State& state) {
  World world;
  Host& host = world.CreateGameObject("host").AddComponent<Host>();
  for (int64_t i = 0; i < state.range(0); ++i) host.StartCoroutine(Sleeper());
  world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
}
BENCHMARK(BM_FrameWithSleepingSequences)->Arg(0)->Arg(kCount)->Arg(10 * kCount);

class Waiter : public Behaviour<Waiter> {
 public:
  WaitForSeconds wait{0.05f};
  WaitForSecondsRealtime realWait{0.1f};
  int beats = 0;
  void Start() override { StartCoroutine(Beat()); }
  void Update() override { ++beats; }
  Sequence Beat() {
    for (;;) {
      co_await wait;
      co_await realWait;
      co_await NextFrame{};
      ++beats;
    }
  }
};

// A steady frame: updates, sequences on reused waits resuming all the time.
void BM_SteadyFrameAllocations(benchmark::State& state) {
  World world;
  for (int i = 0; i < 1000; ++i) world.CreateGameObject("w").AddComponent<Waiter>();
  for (int i = 0; i < 120; ++i) world.Step(kFrame);  // reach the steady state
  std::uint64_t before = g_allocations.load();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    world.Step(kFrame);
    ++frames;
  }
  std::uint64_t allocations = g_allocations.load() - before;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  if (allocations != 0) state.SkipWithError("a steady frame allocated");
}
BENCHMARK(BM_SteadyFrameAllocations);

}  // namespace

int main(int argc, char** argv) {
  robo::bench::RatioReporter::Compare("BM_ComponentUpdates", "BM_BareVirtualLoop");
  robo::bench::RatioReporter::Compare("BM_SequencesResumedPerFrame", "BM_StateMachinesResumedPerFrame");
  robo::bench::RatioReporter::Compare("BM_FrameWithSleepingSequences/100000", "BM_FrameWithSleepingSequences/0");
  return robo::bench::Main(argc, argv);
}

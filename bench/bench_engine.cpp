// Engine layer costs, each against a hand-written baseline in the same run:
// frame updates, resumed sequences, sleeping sequences, and heap allocations in a
// steady frame (which must be zero).

#include <benchmark/benchmark.h>

#include <optional>

#include "BenchRatio.h"
#include "support/CountingAllocator.h"
#include "platform/Engine.h"

using namespace platform;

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

// A steady frame: updates, sequences on reused waits resuming all the time.
void BM_SteadyFrameAllocations(benchmark::State& state) {
  World world;
  for (int i = 0; i < 1000; ++i) world.CreateGameObject("w").AddComponent<robo::test::SteadyBeat>();
  for (int i = 0; i < 120; ++i) world.Step(kFrame);  // reach the steady state
  std::uint64_t before = robo::test::AllocationCount();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    world.Step(kFrame);
    ++frames;
  }
  std::uint64_t allocations = robo::test::AllocationCount() - before;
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

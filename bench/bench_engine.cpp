// Engine layer costs, each against a hand-written floor measured in the same run
// (bench/floors: the floors' types live in another translation unit, so nothing
// is devirtualised): frame updates, resumed sequences, sleeping sequences, event
// raises, and heap allocations in a steady frame (which must be zero).
//
// Run pinned to one core, e.g.
//   taskset -c 2 bench_engine --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "Floors.h"
#include "platform/Engine.h"
#include "platform/core/Event.h"
#include "support/CountingAllocator.h"

using namespace platform;
namespace floors = robo::bench::floors;
using robo::bench::SetItemsPerIteration;

namespace {

constexpr int kCount = 10000;
constexpr float kFrame = 1.0f / 60.0f;

class Ticker : public Behaviour<Ticker> {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

// A whole frame of 10,000 updating components (the empty frame's fixed cost is
// under 0.1% of it).
void BM_ComponentUpdates(benchmark::State& state) {
  World world;
  for (int i = 0; i < kCount; ++i) world.CreateGameObject("t").AddComponent<Ticker>();
  world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
  SetItemsPerIteration(state, kCount);
}
BENCHMARK(BM_ComponentUpdates);

// Floor: a real virtual call per heap object, types in another translation unit.
void BM_VirtualCallFloor(benchmark::State& state) {
  std::vector<std::unique_ptr<floors::Updatable>> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(floors::MakeTicker());
  for (auto _ : state) {
    for (auto& o : objects) o->Update();
    benchmark::ClobberMemory();
  }
  SetItemsPerIteration(state, kCount);
}
BENCHMARK(BM_VirtualCallFloor);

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
  SetItemsPerIteration(state, kCount);
}
BENCHMARK(BM_SequencesResumedPerFrame);

// Floor: the same routine as a bare coroutine resumed from a plain vector of handles.
void BM_BareCoroutineFloor(benchmark::State& state) {
  std::vector<int> counters(kCount, 0);
  floors::BareCoroutines co;
  co.Start(kCount, counters);
  for (auto _ : state) {
    co.Frame();
    benchmark::ClobberMemory();
  }
  SetItemsPerIteration(state, kCount);
}
BENCHMARK(BM_BareCoroutineFloor);

// Second floor: virtual Step() state machines through a two-list frame scheduler.
void BM_StateMachineFloor(benchmark::State& state) {
  std::vector<int> counters(kCount, 0);
  floors::StateMachines machines;
  machines.Start(kCount, counters);
  for (auto _ : state) {
    machines.Frame();
    benchmark::ClobberMemory();
  }
  SetItemsPerIteration(state, kCount);
}
BENCHMARK(BM_StateMachineFloor);

Sequence Sleeper() { co_await WaitForSeconds{1e6f}; }

// Frame cost with N sequences asleep and none due; must not grow with N.
void BM_FrameWithSleepingSequences(benchmark::State& state) {
  World world;
  Host& host = world.CreateGameObject("host").AddComponent<Host>();
  for (int64_t i = 0; i < state.range(0); ++i) host.StartCoroutine(Sleeper());
  world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
}
BENCHMARK(BM_FrameWithSleepingSequences)->Arg(0)->Arg(10 * kCount);

class EventListener : public Behaviour<EventListener> {
 public:
  int hits = 0;
  void OnRaised() { ++hits; }
};

// One raise of an event with N listeners bound to components.
void BM_EventRaise(benchmark::State& state) {
  World world;
  Event<> event;
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) event.Add<&EventListener::OnRaised>(world.CreateGameObject("l").AddComponent<EventListener>());
  for (auto _ : state) {
    event.Raise();
    benchmark::ClobberMemory();
  }
  SetItemsPerIteration(state, n);
}
BENCHMARK(BM_EventRaise)->Arg(10)->Arg(100);

// The listener floors: raw interface pointers called last first, types in another
// translation unit; each listener increments a counter of its own, as
// EventListener does. Raise is the floor's loop.
template <void (*Raise)(const std::vector<floors::Listener*>&)>
void ListenerFloor(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<floors::Listener>> owned;
  std::vector<floors::Listener*> listeners;
  for (int i = 0; i < n; ++i) {
    owned.push_back(floors::MakeListener());
    listeners.push_back(owned.back().get());
  }
  for (auto _ : state) {
    Raise(listeners);
    benchmark::ClobberMemory();
  }
  SetItemsPerIteration(state, n);
}

// The floor: raw interface pointer calls, one real indirect call per listener (the
// loop's translation unit sees no listener class, as a loop over listeners of many
// types in a game would not).
void BM_RawListenerFloor(benchmark::State& state) { ListenerFloor<&floors::RaiseAllIndirect>(state); }
BENCHMARK(BM_RawListenerFloor)->Arg(10)->Arg(100);

// For reference: the same loop compiled next to its one listener class, which g++
// devirtualises speculatively (a vtable compare, then the increment inlined), so it
// makes no call at all.
void BM_DevirtualisedListenerFloor(benchmark::State& state) { ListenerFloor<&floors::RaiseAll>(state); }
BENCHMARK(BM_DevirtualisedListenerFloor)->Arg(10)->Arg(100);

// A steady frame: updates, sequences on reused waits resuming all the time (the
// unit tests check the fuller steady frame with triggers, destruction, delayed
// calls, tweens and pooled spawns).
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
  using robo::bench::RatioReporter;
  RatioReporter::Compare("BM_ComponentUpdates", "BM_VirtualCallFloor", "per component; goal <= 1.3");
  RatioReporter::Compare("BM_SequencesResumedPerFrame", "BM_BareCoroutineFloor", "per resume; goal <= 1.5");
  RatioReporter::Compare("BM_SequencesResumedPerFrame", "BM_StateMachineFloor", "per resume; for reference");
  RatioReporter::Compare("BM_EventRaise/10", "BM_RawListenerFloor/10", "per listener; goal <= 1.3");
  RatioReporter::Compare("BM_EventRaise/100", "BM_RawListenerFloor/100", "per listener; goal <= 1.3");
  RatioReporter::Compare("BM_EventRaise/10", "BM_DevirtualisedListenerFloor/10", "per listener; for reference");
  RatioReporter::Compare("BM_EventRaise/100", "BM_DevirtualisedListenerFloor/100", "per listener; for reference");
  RatioReporter::Compare("BM_FrameWithSleepingSequences/100000", "BM_FrameWithSleepingSequences/0",
                         "frame with 100,000 asleep / empty frame; goal: about 1");
  return robo::bench::Main(argc, argv);
}

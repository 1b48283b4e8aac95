// One unit placed by a wave spawner: waves of 2,000 units from one template
// (a box collider) through the per-wave custom spawner (start area, picker,
// formation, events, frames), against a hand-written pooled floor doing the same
// logical work per unit (bench/floors), in the same run. One world serves every
// iteration: the set-up and the removal of each wave's units lie outside the timed
// region, so the engine's pools are warm from the second wave on. Reported per
// unit placed: time, and heap allocations.

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "Floors.h"
#include "SpawnSite.h"
#include "support/CountingAllocator.h"

using namespace platform;
using namespace robo::bench;

namespace {

void Report(benchmark::State& state, std::uint64_t allocations) {
  const double units = static_cast<double>(state.iterations()) * kUnits;
  robo::bench::SetItemsPerIteration(state, kUnits);
  state.counters["allocs_per_unit"] = static_cast<double>(allocations) / units;
  // Seconds per unit placed, printed with an SI prefix (e.g. "1.2u" = 1.2 microseconds).
  state.counters["time_per_unit"] = benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <bool kMovedParent>
void DeployWave(benchmark::State& state) {
  SpawnSite site;
  site.movedParent = kMovedParent;
  site.Build();
  // A first wave warms the pools, as a level's first wave would.
  site.spawner->StartWave(site.nextWave);
  while (!site.spawner->IsWaveCompleted(site.nextWave)) site.world->Step(kFrame);
  ++site.nextWave;
  site.Clear();
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    if (site.nextWave == kWaves) {
      state.PauseTiming();
      site.Build();
      state.ResumeTiming();
    }
    const int wave = site.nextWave++;
    const std::uint64_t before = robo::test::AllocationCount();
    site.spawner->StartWave(wave);
    while (!site.spawner->IsWaveCompleted(wave)) site.world->Step(kFrame);
    allocations += robo::test::AllocationCount() - before;
    state.PauseTiming();
    site.Clear();
    state.ResumeTiming();
  }
  Report(state, allocations);
}
void BM_DeployWaveThroughSpawner(benchmark::State& state) { DeployWave<false>(state); }
BENCHMARK(BM_DeployWaveThroughSpawner)->Unit(benchmark::kMillisecond);

// The same under a parent that is moved and turned.
void BM_DeployWaveUnderMovedParent(benchmark::State& state) { DeployWave<true>(state); }
BENCHMARK(BM_DeployWaveUnderMovedParent)->Unit(benchmark::kMillisecond);

// The engine's instantiation alone, the same template under the same parent.
void BM_Instantiate(benchmark::State& state) {
  World world;
  GameObject& unit = world.CreateTemplate("Grunt");
  unit.AddComponent<BoxCollider>();
  Transform& parent = world.CreateGameObject("Enemies").transform();
  auto wave = [&] {
    for (int i = 0; i < kUnits; ++i)
      world.Instantiate(unit, Vector3{static_cast<float>(i % 100), 0, static_cast<float>(i / 100)},
                        Quaternion::identity(), &parent);
  };
  auto clear = [&] {
    for (Transform* t : parent.children()) world.Destroy(t->gameObject());
    world.Step(kFrame);
  };
  wave();
  clear();
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = robo::test::AllocationCount();
    wave();
    allocations += robo::test::AllocationCount() - before;
    state.PauseTiming();
    clear();
    state.ResumeTiming();
  }
  Report(state, allocations);
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMillisecond);

// Floor: a pooled block per unit with the same logical work, 0 allocations; a wave
// is placed in groups of the same size as the spawner's, one group and one start
// pass per frame.
template <bool kMovedParent>
void PooledSpawnFloor(benchmark::State& state) {
  robo::bench::floors::PooledSpawner pool(kUnits);
  if (kMovedParent) {
    const Quaternion r = MovedParentRotation();
    pool.SetParentPose(kMovedParentPosition.x, kMovedParentPosition.y, kMovedParentPosition.z, r.x, r.y, r.z, r.w);
  }
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = robo::test::AllocationCount();
    for (int placed = 0; placed < kUnits; placed += kGroupSize) {
      pool.SpawnGroup(0, 0, 0, kGroupSize);
      pool.Frame();
    }
    allocations += robo::test::AllocationCount() - before;
    state.PauseTiming();
    pool.DespawnAll();
    state.ResumeTiming();
  }
  Report(state, allocations);
}
void BM_PooledSpawnFloor(benchmark::State& state) { PooledSpawnFloor<false>(state); }
BENCHMARK(BM_PooledSpawnFloor)->Unit(benchmark::kMillisecond);

void BM_PooledSpawnFloorUnderMovedParent(benchmark::State& state) { PooledSpawnFloor<true>(state); }
BENCHMARK(BM_PooledSpawnFloorUnderMovedParent)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using robo::bench::RatioReporter;
  RatioReporter::Compare("BM_DeployWaveThroughSpawner", "BM_PooledSpawnFloor", "per unit placed; goal <= 2");
  RatioReporter::Compare("BM_DeployWaveUnderMovedParent", "BM_PooledSpawnFloorUnderMovedParent",
                         "per unit placed under a moved, turned parent; goal <= 2");
  RatioReporter::Compare("BM_Instantiate", "BM_PooledSpawnFloor", "per unit instantiated; for reference");
  return robo::bench::Main(argc, argv);
}

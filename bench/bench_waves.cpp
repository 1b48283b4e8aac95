// Deploying one wave of 10,000 units from one template through the per-wave
// custom spawner (start area, picker, formation, events, frames), against bare
// instantiation of the same template under the same parent, in the same run.
// Reported per unit placed: time, and heap allocations.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "BenchRatio.h"
#include "platform/Engine.h"
#include "platform/physics/Physics.h"
#include "support/CountingAllocator.h"
#include "waves/Events/BoolEvent.h"
#include "waves/Events/IntEvent.h"
#include "waves/Spawners/PerWaveCustom.h"
#include "waves/StartPoints/ListOfTransforms.h"
#include "waves/WaveConfigurator.h"

using namespace platform;
using Skirmora::Spawners::PerWaveCustom;

namespace {

constexpr int kUnits = 10000;
constexpr int kGroupSize = 100;
constexpr float kFrame = 1.0f / 60.0f;

GameObject& MakeTemplate(World& world) {
  GameObject& t = world.CreateTemplate("Grunt");
  t.AddComponent<BoxCollider>();
  return t;
}

void Report(benchmark::State& state, std::uint64_t allocations) {
  const double units = static_cast<double>(state.iterations()) * kUnits;
  state.SetItemsProcessed(static_cast<std::int64_t>(units));
  state.counters["allocs_per_unit"] = static_cast<double>(allocations) / units;
  // Seconds per unit placed, printed with an SI prefix (e.g. "1.2u" = 1.2 microseconds).
  state.counters["time_per_unit"] = benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Site {
  std::optional<World> world;
  std::shared_ptr<Skirmora::Events::BoolEvent> finished = std::make_shared<Skirmora::Events::BoolEvent>();
  std::shared_ptr<Skirmora::Events::IntEvent> deployed = std::make_shared<Skirmora::Events::IntEvent>();
  std::shared_ptr<Skirmora::Events::IntEvent> alive = std::make_shared<Skirmora::Events::IntEvent>();
  PerWaveCustom* spawner = nullptr;

  void Build() {
    world.emplace();
    GameObject& unit = MakeTemplate(*world);
    world->CreateGameObject("Enemies");
    GameObject& marker = world->CreateGameObject("Start");
    GameObject& site = world->CreateGameObject("Site");
    auto& config = site.AddComponent<Skirmora::WaveConfigurator>([](Skirmora::WaveConfigurator& c) {
      c.needSpawnerPicker = true;
    });
    config.AddStartPointComponents();
    config.AddSpawnerComponents();
    config.AddFormationComponents();
    site.GetComponent<Skirmora::StartPoints::ListOfTransforms>()->startPoints = {&marker.transform()};
    spawner = site.GetComponent<PerWaveCustom>();
    spawner->enemyWaves = {{"Wave 1", {{"Enemy 1", &unit, kUnits, kGroupSize}}, 1}};
    spawner->spawnRate = 1000.0f;  // one group per frame
    spawner->enemyParentObject = "Enemies";
    spawner->eventSpawnerFinished = finished.get();
    spawner->eventDeployedEnemies = deployed.get();
    spawner->eventAliveEnemies = alive.get();
    world->Step(kFrame);  // set-up on start
  }
};

void BM_DeployWaveThroughSpawner(benchmark::State& state) {
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Site site;
    site.Build();
    const std::uint64_t before = robo::test::AllocationCount();
    state.ResumeTiming();
    site.spawner->StartWave();
    while (!site.spawner->IsWaveCompleted(0)) site.world->Step(kFrame);
    state.PauseTiming();
    allocations += robo::test::AllocationCount() - before;
    site.world.reset();
    state.ResumeTiming();
  }
  Report(state, allocations);
}
BENCHMARK(BM_DeployWaveThroughSpawner)->Unit(benchmark::kMillisecond);

void BM_BareInstantiation(benchmark::State& state) {
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<World> world;
    world.emplace();
    GameObject& unit = MakeTemplate(*world);
    Transform& parent = world->CreateGameObject("Enemies").transform();
    world->Step(kFrame);
    const std::uint64_t before = robo::test::AllocationCount();
    state.ResumeTiming();
    for (int i = 0; i < kUnits; ++i)
      world->Instantiate(unit, Vector3{static_cast<float>(i % 100), 0, static_cast<float>(i / 100)},
                         Quaternion::identity(), &parent);
    state.PauseTiming();
    allocations += robo::test::AllocationCount() - before;
    world.reset();
    state.ResumeTiming();
  }
  Report(state, allocations);
}
BENCHMARK(BM_BareInstantiation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  robo::bench::RatioReporter::Compare("BM_DeployWaveThroughSpawner", "BM_BareInstantiation");
  return robo::bench::Main(argc, argv);
}

// Headless simulation speed: the `robo waves` preview of each example in
// content/waves/ for the file's own duration, and a crowded site of 40,000 units
// for 10 s, reported as virtual seconds simulated per wall second ("x_real_time",
// higher is better; goal >= 10,000 for the examples). A run includes making the
// world and building the scene, as `robo waves` does; reading and checking the
// file lie outside the timed region.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "BenchRatio.h"
#include "game/WaveSiteFile.h"
#include "game/WaveSitePreview.h"

namespace {

// 40,000 grunts in groups of 400, twenty groups a second, walking from two start
// boxes to three end points that remove them on arrival, past two walls.
constexpr const char* kCrowd = R"({
  "seed": 11, "seconds": 10, "frameSeconds": 0.05,
  "templates": [{"name": "Grunt", "size": [1, 2, 1], "speed": 4}],
  "sites": [{
    "name": "Crowd",
    "startArea": {"kind": "Box", "picker": "RandomGuaranteed", "setOneAxisToMinimum": true,
      "entries": [{"position": [-40, 0, 40], "size": [30, 0, 10]}, {"position": [40, 0, 40], "size": [30, 0, 10]}]},
    "spawner": {"kind": "PerWaveCustom", "picker": "InOrder", "spawnRate": 20,
      "minTimeForNextDeployment": 1, "maxTimeForNextDeployment": 1, "autoDeploy": true,
      "waves": [{"deployments": 1, "enemies": [{"template": "Grunt", "amount": 40000, "groupSize": 400}]}]},
    "endPoints": {"points": [{"position": [-40, 0, -40]}, {"position": [0, 0, -45]}, {"position": [40, 0, -40]}],
      "colliderSize": [4, 2, 4], "removeOnArrival": true},
    "formation": "Square"}],
  "navigation": {"origin": [-60, 0, -60], "cellSize": 1, "width": 120, "depth": 120,
    "blocked": [{"from": [-30, 0, 4], "to": [-3, 0, 5]}, {"from": [3, 0, 4], "to": [30, 0, 5]}]},
  "schedule": [{"at": 0, "wave": -1}]
})";

void Run(benchmark::State& state, const robo::game::WaveSiteData& data) {
  robo::game::PreviewOptions options;
  std::size_t spawns = 0;
  for (auto _ : state) {
    robo::game::PreviewReport report = robo::game::RunWaveSitePreview(data, options);
    if (!report.error.empty()) state.SkipWithError(report.error.c_str());
    spawns = report.spawns.size();
    benchmark::DoNotOptimize(report);
  }
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(data.seconds), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["units"] = static_cast<double>(spawns);
}

void BM_Example(benchmark::State& state, const std::string& name) {
  const robo::game::WaveSiteLoad load =
      robo::game::LoadWaveSiteFile(std::string(ROBO_SOURCE_DIR) + "/content/waves/" + name + ".json");
  if (!load.data) {
    state.SkipWithError(load.errors.empty() ? "unreadable" : load.errors.front().c_str());
    for (auto _ : state) {
    }
    return;
  }
  Run(state, *load.data);
}
BENCHMARK_CAPTURE(BM_Example, gate_assault, std::string("gate_assault"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Example, meadow_two_sites, std::string("meadow_two_sites"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Example, endless_patrol, std::string("endless_patrol"))->Unit(benchmark::kMillisecond);

void BM_CrowdOf40000(benchmark::State& state) {
  const robo::game::WaveSiteLoad load = robo::game::ParseWaveSite(kCrowd, "crowd");
  if (!load.data) {
    state.SkipWithError(load.errors.empty() ? "unparsable" : load.errors.front().c_str());
    for (auto _ : state) {
    }
    return;
  }
  Run(state, *load.data);
}
BENCHMARK(BM_CrowdOf40000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return robo::bench::Main(argc, argv); }

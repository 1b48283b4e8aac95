// A full level scene for 10,000 frames with the level's enemies active: the last
// level of the shipped content (its placed enemies and five waves), the robot at
// its spawn point, every enemy hunting and attacking it. The player's health is
// raised so that the level runs the whole time instead of ending in a failure
// (which would freeze time and make every later frame idle).
//
// Reported:
//   sim_s_per_wall_s   simulated seconds per wall second (higher is better)
//   frame_time         wall time per frame
//   enemies_alive      enemy agents alive at the end of the run
//   allocs_per_frame   heap allocations per frame (waves being deployed included)
// and the ratio of BM_LevelScene to BM_LevelFloor, the same number of agents as
// plain objects chasing the player (floors/LevelFloor.cpp): how many times the
// bare minimum a level frame costs (lower is better; 1 would be no engine cost).
// BM_LevelSceneIdle runs the same scene for 10,000 frames before the objective's
// OK (no enemy active): the scene's fixed cost per frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "floors/LevelFloor.h"
#include "game/Game.h"
#include "levelplay/GamePlayManager.h"
#include "platform/Engine.h"
#include "platform/kit/EnemyAI.h"
#include "platform/presentation/UI.h"
#include "progress/PlayerData.h"
#include "support/CountingAllocator.h"

using namespace platform;

namespace {

constexpr int kFrames = 10000;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kLevel = 9;

const robo::game::GameContent& Content() {
  static const robo::game::GameContent content = [] {
    std::vector<std::string> errors;
    auto c = robo::game::LoadGameContent(std::filesystem::path(ROBO_SOURCE_DIR) / "content", errors);
    if (!c) {
      for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
      std::abort();
    }
    c->playerHealth = 1e6f;
    return *c;
  }();
  return content;
}

struct Level {
  std::optional<World> world;
  GamePlayManager* manager = nullptr;

  void Build(bool start) {
    world.reset();
    world.emplace(WorldOptions{7, 5, nullptr});
    robo::game::InstallGame(*world, Content());
    world->prefs().SetInt("TermsShown", 1);
    PlayerData::SelectedLevelID(kLevel);
    world->LoadScene("GamePlay");
    world->Step(kFrame);
    manager = world->FindObjectOfType<GamePlayManager>();
    if (start)
      for (Button* b : world->FindObjectsOfType<Button>())
        if (!b->onClick.empty() && b->onClick[0].handler == "ButtonObjectiveOK") b->Click();
    world->Step(kFrame);
  }
};

void Report(benchmark::State& state, std::size_t alive, std::uint64_t allocations) {
  const double frames = static_cast<double>(state.iterations()) * kFrames;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
  state.counters["frame_time"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["enemies_alive"] = static_cast<double>(alive);
}

std::size_t g_enemies = 51;

void BM_LevelScene(benchmark::State& state) {
  Level level;
  std::size_t alive = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    level.Build(true);
    const std::uint64_t before = robo::test::AllocationCount();
    state.ResumeTiming();
    level.world->StepFrames(kFrames, kFrame);
    state.PauseTiming();
    allocations += robo::test::AllocationCount() - before;
    alive = level.world->FindObjectsOfType<EnemyAI>().size();
    if (level.manager->levelEnded()) state.SkipWithError("the level ended before the last frame");
    state.ResumeTiming();
  }
  g_enemies = alive;
  Report(state, alive, allocations);
}
BENCHMARK(BM_LevelScene)->Unit(benchmark::kMillisecond);

void BM_LevelSceneIdle(benchmark::State& state) {
  Level level;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    level.Build(false);
    const std::uint64_t before = robo::test::AllocationCount();
    state.ResumeTiming();
    level.world->StepFrames(kFrames, kFrame);
    state.PauseTiming();
    allocations += robo::test::AllocationCount() - before;
    state.ResumeTiming();
  }
  Report(state, 0, allocations);
}
BENCHMARK(BM_LevelSceneIdle)->Unit(benchmark::kMillisecond);

void BM_LevelFloor(benchmark::State& state) {
  auto floor = robo::bench::MakeFloorLevel(static_cast<int>(g_enemies), 7);
  for (auto _ : state) benchmark::DoNotOptimize(floor->Run(kFrames, kFrame));
  Report(state, g_enemies, 0);
}
BENCHMARK(BM_LevelFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  robo::bench::RatioReporter::Compare("BM_LevelScene", "BM_LevelFloor");
  robo::bench::RatioReporter::Compare("BM_LevelScene", "BM_LevelSceneIdle");
  return robo::bench::Main(argc, argv);
}

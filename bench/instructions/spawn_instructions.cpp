// Instructions per unit placed, for the spawn benchmark's scenes, counted by
// callgrind (scripts/count-instructions.sh runs it). Unlike time, the count is the
// same on every run, so a change of a few instructions shows even on a machine
// whose speed swings; on the machines measured so far it also follows the time
// closely, since placing units is bound by instructions, not by memory.
//
// Usage: spawn_instructions SCENE, where SCENE is one of
//   spawner      a wave spawner placing waves under a parent at the origin
//   moved        the same under a parent that is moved and turned
//   instantiate  World::Instantiate alone, the same template under the same parent
//   floor        the hand-written pooled floor (bench/floors)
// Each scene warms up for two waves, then counts WAVES waves of kUnits units.

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>

#include "Floors.h"
#include "SpawnSite.h"

using namespace robo::bench;

namespace {
constexpr int kWarmWaves = 2;
constexpr int kCountedWaves = 10;

void Counted(int wave, bool start) {
  if (wave < kWarmWaves) return;
  if (start)
    CALLGRIND_START_INSTRUMENTATION;
  else
    CALLGRIND_STOP_INSTRUMENTATION;
}

void Spawner(bool moved) {
  SpawnSite site;
  site.movedParent = moved;
  site.Build();
  for (int w = 0; w < kWarmWaves + kCountedWaves; ++w) {
    Counted(w, true);
    site.spawner->StartWave(w);
    while (!site.spawner->IsWaveCompleted(w)) site.world->Step(kFrame);
    Counted(w, false);
    site.Clear();
  }
}

void InstantiateAlone() {
  World world;
  GameObject& unit = world.CreateTemplate("Grunt");
  unit.AddComponent<platform::BoxCollider>();
  Transform& parent = world.CreateGameObject("Enemies").transform();
  for (int w = 0; w < kWarmWaves + kCountedWaves; ++w) {
    Counted(w, true);
    for (int i = 0; i < kUnits; ++i)
      world.Instantiate(unit, Vector3{static_cast<float>(i % 100), 0, static_cast<float>(i / 100)},
                        Quaternion::identity(), &parent);
    Counted(w, false);
    for (Transform* t : parent.children()) world.Destroy(t->gameObject());
    world.Step(kFrame);
  }
}

void Floor() {
  floors::PooledSpawner pool(kUnits);
  for (int w = 0; w < kWarmWaves + kCountedWaves; ++w) {
    Counted(w, true);
    for (int placed = 0; placed < kUnits; placed += kGroupSize) {
      pool.SpawnGroup(0, 0, 0, kGroupSize);
      pool.Frame();
    }
    Counted(w, false);
    pool.DespawnAll();
  }
}
}  // namespace

int main(int argc, char** argv) {
  const char* scene = argc > 1 ? argv[1] : "";
  if (!std::strcmp(scene, "spawner"))
    Spawner(false);
  else if (!std::strcmp(scene, "moved"))
    Spawner(true);
  else if (!std::strcmp(scene, "instantiate"))
    InstantiateAlone();
  else if (!std::strcmp(scene, "floor"))
    Floor();
  else {
    std::fprintf(stderr, "usage: spawn_instructions spawner|moved|instantiate|floor\n");
    return 2;
  }
  // Read by scripts/count-instructions.sh.
  std::printf("units counted: %d\n", kCountedWaves * kUnits);
  return 0;
}

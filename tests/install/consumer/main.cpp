// Uses the installed robo libraries as another engine team would: the engine
// layer (a world on virtual time), the game logic (a wave manager) and the
// assembly (a wave-site description run headless). Exits 0 when all three work.

#include <cstdio>
#include <string>

#include "game/WaveSiteFile.h"
#include "game/WaveSitePreview.h"
#include "platform/core/World.h"
#include "waves/WaveManager.h"

int main() {
  {
    // One world at a time: this one ends before the preview makes its own.
    platform::World world;
    platform::GameObject& object = world.CreateGameObject("Wave Manager");
    Skirmora::WaveManager& manager = object.AddComponent<Skirmora::WaveManager>();
    world.Step(0.1f);
    manager.StartAllConfigWaves(-1);
    if (!manager.SpawnersStarted()) {
      std::puts("consumer: the wave manager did not start");
      return 1;
    }
  }

  const char* site = R"({
    "seconds": 5,
    "templates": [{"name": "Grunt"}],
    "sites": [{"name": "Gate", "startArea": {"kind": "Transform", "entries": [{"position": [0, 0, 0]}]},
               "spawner": {"kind": "PerWaveCustom", "spawnRate": 2,
                           "waves": [{"enemies": [{"template": "Grunt", "amount": 4, "groupSize": 2}]}]}}],
    "schedule": [{"at": 0}]
  })";
  const robo::game::WaveSiteLoad load = robo::game::ParseWaveSite(site, "consumer.json");
  if (!load.data) {
    for (const std::string& e : load.errors) std::puts(e.c_str());
    return 1;
  }
  const robo::game::PreviewReport report = robo::game::RunWaveSitePreview(*load.data);
  std::printf("consumer: %s\n", report.deployedLabel.c_str());
  return report.deployedLabel == "Deployed Enemies: 4" ? 0 : 1;
}

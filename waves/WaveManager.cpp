/*
 * Gathers the scene's spawn sites, launches their spawners in one pass and, on each finish report,
 * polls the whole list again to see whether any is still running.
 */
#include "waves/WaveManager.h"

#include "platform/core/World.h"

namespace Skirmora {

void WaveManager::Start() {
  if (!autoFindConfigs) return;
  for (WaveConfigurator* config : world().FindObjectsOfType<WaveConfigurator>())
    waveConfigurators.emplace_back(config);
}

void WaveManager::StartAllConfigWaves(int wave) {
  // Reset before the loop, so a finish report raised inside StartWave passes the guard in
  // SpawnerFinished and its count is not wiped afterwards.
  spawnersStarted = true;
  amountSpawnersFinished = 0;
  spawnersFinished = false;
  // By index: a spawner's start raises events whose responses may reach back here.
  for (std::size_t i = 0; i < waveConfigurators.size(); ++i) {
    WaveConfigurator* config = waveConfigurators[i].get();
    Spawners::ISpawner* spawner = config ? config->SpawnerScript().get() : nullptr;
    if (!spawner) continue;
    if (wave == -1)
      spawner->StartWave();
    else
      spawner->StartWave(wave);
  }
}

void WaveManager::SpawnerFinished(bool val) {
  if (!val || !spawnersStarted) return;
  // Recounting instead of incrementing keeps repeated reports from one spawner from inflating the
  // total.
  int done = 0;
  for (std::size_t i = 0; i < waveConfigurators.size(); ++i) {
    WaveConfigurator* config = waveConfigurators[i].get();
    Spawners::ISpawner* spawner = config ? config->SpawnerScript().get() : nullptr;
    // With three entries, one destroyed, one done and one running, done is 2 and spawnersFinished
    // stays unchanged.
    if (!spawner || spawner->IsSpawnerDone()) ++done;
  }
  amountSpawnersFinished = done;
  if (done == static_cast<int>(waveConfigurators.size())) spawnersFinished = true;
}

const platform::HandlerTable* WaveManager::Handlers() const {
  static const platform::HandlerTable table{
      {PLATFORM_HANDLER(WaveManager, StartAllConfigWaves), PLATFORM_HANDLER(WaveManager, SpawnerFinished)}};
  return &table;
}

}  // namespace Skirmora

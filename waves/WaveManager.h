#pragma once
// Starts the runs of all spawn sites of a scene at once and keeps track of when
// all their spawners have finished.
//
// On start, with autoFindConfigs, every WaveConfigurator of the scene's active
// objects is appended to waveConfigurators in the scene's lookup order (objects
// in creation order); the list is not cleared first and duplicates are kept, so
// a configurator also entered by hand is listed, and started, twice.
//
// StartAllConfigWaves(wave) (bound to a control): SpawnersStarted true,
// AmountSpawnersFinished 0, SpawnersFinished false; then every configurator's
// spawner in list order gets StartWave() for wave -1, StartWave(wave) otherwise.
//
// SpawnerFinished(val) (bound as the response of a bool listener on the
// spawners' spawner-finished event): ignored for false and before the first
// StartAllConfigWaves. Otherwise AmountSpawnersFinished = how many listed
// configurators' spawners report IsSpawnerDone, counted afresh, and
// SpawnersFinished becomes true when that is all of them (only the next
// StartAllConfigWaves sets it back). A listed configurator that no longer exists,
// or has no spawner, has nothing left to run and counts as done.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "waves/WaveConfigurator.h"

namespace Skirmora {

class WaveManager final : public platform::Behaviour<WaveManager> {
 public:
  WaveManager() = default;
  // A copy takes the configuration, not the run state.
  WaveManager(const WaveManager& o)
      : Behaviour(o),
        autoFindConfigs(o.autoFindConfigs),
        showListControls(o.showListControls),
        waveConfigurators(o.waveConfigurators) {}

  bool autoFindConfigs = true;
  bool showListControls = true;
  std::vector<platform::Ref<WaveConfigurator>> waveConfigurators;

  std::vector<platform::Ref<WaveConfigurator>>& WaveConfigurators() { return waveConfigurators; }
  const std::vector<platform::Ref<WaveConfigurator>>& WaveConfigurators() const { return waveConfigurators; }

  bool SpawnersStarted() const { return spawnersStarted; }
  int AmountSpawnersFinished() const { return amountSpawnersFinished; }
  bool SpawnersFinished() const { return spawnersFinished; }

  void StartAllConfigWaves(int wave);
  void SpawnerFinished(bool val);

  const platform::HandlerTable* Handlers() const override;

 protected:
  void Start() override;

 private:
  bool spawnersStarted = false;
  int amountSpawnersFinished = 0;
  bool spawnersFinished = false;
};

}  // namespace Skirmora

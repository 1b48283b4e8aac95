#pragma once
// What the two per-wave spawners share: the wave list with its deployment
// settings, the wave counters and completion marks, starting a wave, and the end
// of a deployment. `Wave` is the spawner's own wave record; it has a
// `deployments` count.
//
// StartWave() deploys wave currentWave ("Final wave already reached. No more
// waves left!" (info) once it is past the last wave); StartWave(wave) deploys
// wave `wave` ("Given wave number is invalid" (error) outside the list). Either
// stops the deployment started last and starts a new one (DeployTroops), whose
// first step runs inside the call.
//
// FinishDeployment(w), at the end of every deployment: in the wave's last
// deployment the wave is complete (waveInProgress false, currentWave + 1
// whichever wave was deployed, currentDeployment 1, the wave's mark set,
// eventSpawnerFinished raised with true); otherwise currentDeployment + 1 and,
// with autoDeploy, a delayed call of "StartWave" after a random delay in
// [minTimeForNextDeployment, maxTimeForNextDeployment]. A pending delayed call is
// never cancelled. Deployment counts below 1 count as 1.
//
// The deployment counter is shared by all waves: StartWave(w) while another wave
// is mid-way deploys w with that wave's counter. A counter at or past w's number
// of deployments makes this w's last deployment (IsLastDeployment), so the wave
// completes instead of scheduling follow-ups without end.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/core/Handlers.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"
#include "platform/core/World.h"
#include "waves/Events/IntEvent.h"
#include "waves/Spawners/SpawnerBase.h"

namespace Skirmora::Spawners {

template <class Wave>
class PerWaveSpawner : public SpawnerBase {
 public:
  PerWaveSpawner() = default;
  // A copy takes the configuration, not the run state.
  PerWaveSpawner(const PerWaveSpawner& o)
      : SpawnerBase(o),
        showWaveListControls(o.showWaveListControls),
        showEnemiesListControls(o.showEnemiesListControls),
        enemyWaves(o.enemyWaves),
        minTimeForNextDeployment(o.minTimeForNextDeployment),
        maxTimeForNextDeployment(o.maxTimeForNextDeployment),
        autoDeploy(o.autoDeploy),
        eventTotalEnemies(o.eventTotalEnemies) {}

  bool showWaveListControls = true;
  bool showEnemiesListControls = true;
  std::vector<Wave> enemyWaves;
  float minTimeForNextDeployment = 0.0f;
  float maxTimeForNextDeployment = 0.0f;
  bool autoDeploy = true;
  platform::Ref<Events::IntEvent> eventTotalEnemies;

  std::vector<Wave>& EnemyWaves() { return enemyWaves; }
  const std::vector<Wave>& EnemyWaves() const { return enemyWaves; }
  float MinTimeForNextDeployment() const { return minTimeForNextDeployment; }
  void MinTimeForNextDeployment(float value) { minTimeForNextDeployment = value; }
  float MaxTimeForNextDeployment() const { return maxTimeForNextDeployment; }
  void MaxTimeForNextDeployment(float value) { maxTimeForNextDeployment = value; }
  bool AutoDeploy() const { return autoDeploy; }
  void AutoDeploy(bool value) { autoDeploy = value; }

  int CurrentWave() const { return currentWave; }
  int CurrentDeployment() const { return currentDeployment; }
  const std::vector<bool>& WaveCompletion() const { return waveCompletion; }

  void StartWave() override {
    if (currentWave >= static_cast<int>(enemyWaves.size())) {
      platform::Debug::Log("Final wave already reached. No more waves left!");
      return;
    }
    BeginRun(DeployTroops(currentWave));
  }

  void StartWave(int wave) override {
    if (wave < 0 || wave >= static_cast<int>(enemyWaves.size())) {
      platform::Debug::LogError("Given wave number is invalid");
      return;
    }
    BeginRun(DeployTroops(wave));
  }

  // The completion mark of `wave`; false outside the list.
  bool IsWaveCompleted(int wave) override {
    return wave >= 0 && static_cast<std::size_t>(wave) < waveCompletion.size() &&
           waveCompletion[static_cast<std::size_t>(wave)];
  }

  const platform::HandlerTable* Handlers() const override {
    static const platform::HandlerTable table{
        {PLATFORM_HANDLER_SIG(PerWaveSpawner, StartWave, void (PerWaveSpawner::*)())}};
    return &table;
  }

 protected:
  // One deployment of wave `wave`; it ends by calling FinishDeployment(wave).
  virtual platform::Sequence DeployTroops(int wave) = 0;

  // Normalising an edit: spawnRate above 0 (0.1 otherwise); the minimum delay
  // between deployments at least 0 and at most the maximum.
  void ValidateTiming() {
    if (!(spawnRate > 0.0f)) spawnRate = 0.1f;
    if (minTimeForNextDeployment < 0.0f) minTimeForNextDeployment = 0.0f;
    if (minTimeForNextDeployment > maxTimeForNextDeployment) minTimeForNextDeployment = maxTimeForNextDeployment;
  }

  // currentWave 0, currentDeployment 1, one completion mark per wave.
  void ResetWaveCounters() {
    currentWave = 0;
    currentDeployment = 1;
    for (std::size_t i = 0; i < enemyWaves.size(); ++i) waveCompletion.push_back(false);
  }

  // The wave by index, or null outside the list. Deployments read the list by
  // index at every step, so a list edited while one runs is never read outside
  // its bounds.
  const Wave* WaveAt(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < enemyWaves.size()
               ? &enemyWaves[static_cast<std::size_t>(index)]
               : nullptr;
  }

  int DeploymentsOf(int index) const {
    const Wave* wave = WaveAt(index);
    return wave ? std::max(wave->deployments, 1) : 1;
  }

  bool IsLastDeployment(int w) const { return currentDeployment >= DeploymentsOf(w); }

  void FinishDeployment(int w) {
    if (IsLastDeployment(w)) {
      waveInProgress = false;
      ++currentWave;
      currentDeployment = 1;
      if (w >= 0 && static_cast<std::size_t>(w) < waveCompletion.size()) waveCompletion[static_cast<std::size_t>(w)] = true;
      EndRun();
    } else {
      ++currentDeployment;
      if (autoDeploy)
        Invoke("StartWave", world().random().Range(minTimeForNextDeployment, maxTimeForNextDeployment));
    }
  }

  int currentWave = 0;
  int currentDeployment = 1;
  std::vector<bool> waveCompletion;
};

}  // namespace Skirmora::Spawners

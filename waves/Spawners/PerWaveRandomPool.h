#pragma once
// The spawner for waves given as a pool: a wave has `poolSize` units in total,
// split into `deployments`, and every group draws one of the wave's entries at
// random (with repetition, all equally likely). Timing, parent, events, counters,
// wave start and completion are those of PerWaveCustom; it uses no spawner
// picker.
//
// Set-up on start, in order: Parent; spawnRate inverted, currentWave 0,
// currentDeployment 1, one completion mark per wave; the EndPoint: when there is
// one, for every wave in order eventTotalEnemies raised with its poolSize (if
// set), then its entries' templates registered; the configurator.
//
// A deployment of wave w: the share is poolSize / deployments (truncating), plus
// poolSize % deployments in the last deployment of a wave split more than once.
// While fewer than the share are placed, one step: draw an entry, take a start
// point and the preset index, place a group of the entry's group size cut to
// what is left of the share, wait the interval. So the deployment ends right
// after the wait that follows its last group; a share of 0 ends it at once,
// inside the call that started it. The end is that of PerWaveCustom: the wave's
// last deployment completes the wave, any other schedules the next one with
// autoDeploy.
//
// A wave with no entries but a share of at least 1 has nothing to draw: the
// error is logged, nothing is placed, and the deployment ends after one interval
// as if its share had been placed, so the wave still completes. Deployment counts
// and group sizes below 1 count as 1, so arithmetic never divides by zero and
// every step makes progress.

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Handlers.h"
#include "platform/Object.h"
#include "platform/Sequence.h"
#include "waves/Spawners/SpawnerBase.h"

namespace Skirmora::Spawners {

class PerWaveRandomPool final : public platform::Behaviour<PerWaveRandomPool, SpawnerBase> {
 public:
  struct EnemyCount {
    // Kept as "Enemy " followed by the 1-based position.
    std::string name;
    platform::Ref<platform::GameObject> gameObject;
    // Units that appear together, 1 to the wave's poolSize.
    int groupSize = 1;
  };
  struct SingleWave {
    // Kept as "Wave " followed by the 1-based position.
    std::string name;
    std::vector<EnemyCount> enemies;
    // Units in the whole wave.
    int poolSize = 1;
    int deployments = 1;
  };

  PerWaveRandomPool() = default;
  // A copy takes the configuration, not the run state.
  PerWaveRandomPool(const PerWaveRandomPool& o);

  bool showWaveListControls = true;
  bool showEnemiesListControls = true;
  std::vector<SingleWave> enemyWaves;
  float minTimeForNextDeployment = 0.0f;
  float maxTimeForNextDeployment = 0.0f;
  bool autoDeploy = true;
  platform::Ref<Events::IntEvent> eventTotalEnemies;

  std::vector<SingleWave>& EnemyWaves() { return enemyWaves; }
  const std::vector<SingleWave>& EnemyWaves() const { return enemyWaves; }
  float MinTimeForNextDeployment() const { return minTimeForNextDeployment; }
  void MinTimeForNextDeployment(float value) { minTimeForNextDeployment = value; }
  float MaxTimeForNextDeployment() const { return maxTimeForNextDeployment; }
  void MaxTimeForNextDeployment(float value) { maxTimeForNextDeployment = value; }
  bool AutoDeploy() const { return autoDeploy; }
  void AutoDeploy(bool value) { autoDeploy = value; }

  int CurrentWave() const { return currentWave; }
  int CurrentDeployment() const { return currentDeployment; }
  const std::vector<bool>& WaveCompletion() const { return waveCompletion; }

  void StartWave() override;
  void StartWave(int wave) override;
  // The completion mark of `wave`; false outside the list.
  bool IsWaveCompleted(int wave) override;

  // spawnRate above 0 (0.1 otherwise); min delay at least 0 and at most the max;
  // per wave, first its entries (named "Enemy N", group sizes at least 1 and at
  // most the pool size as it stands), then the wave (named "Wave N", pool size
  // and deployments at least 1).
  void OnValidate() override;

  const platform::HandlerTable* Handlers() const override;

 protected:
  void Start() override;

 private:
  platform::Sequence DeployTroops(int wave);

  int currentWave = 0;
  int currentDeployment = 1;
  std::vector<bool> waveCompletion;
};

}  // namespace Skirmora::Spawners

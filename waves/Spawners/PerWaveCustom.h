#pragma once
// The spawner for hand-made waves. A wave lists enemy templates, each with an
// exact amount and a group size, and is split into `deployments`. Every
// StartWave runs one deployment: for each entry, in the order the spawner picker
// on this object hands out, the entry's share is placed group by group.
//
// Set-up on start, in order: Parent; spawnRate inverted; currentWave 0,
// currentDeployment 1; one completion mark per wave; the EndPoint: when there is
// one, for every wave and entry in order, eventTotalEnemies raised with the
// entry's amount (if set) and the template registered; the configurator and the
// spawner picker.
//
// StartWave() deploys wave currentWave ("Final wave already reached. No more
// waves left!" (info) once it is past the last wave); StartWave(wave) deploys
// wave `wave` ("Given wave number is invalid" (error) outside the list). Either
// stops the deployment started last (its placed units stay; it is not counted)
// and starts a new one, whose first step runs inside the call.
//
// A deployment of wave w: the picker is told the number of entries. One step at
// a time, each ending with the spawn interval:
//   - when no entry is being placed, the next index from the picker; -1 ends the
//     deployment after one more frame and one more interval. Otherwise the
//     entry's share is amount / deployments (truncating), full groups = share /
//     groupSize, and in the last deployment of a wave split more than once the
//     remainder amount % deployments is added to the share (after the full
//     groups were counted);
//   - when the share is at least 1, one group: group number `amountFullGroups`
//     has share % groupSize units (possibly none: an empty step), every other
//     group groupSize units;
//   - once the share is placed, the entry is done.
// After the last step: in the wave's last deployment the wave is complete
// (waveInProgress false, currentWave + 1 whichever wave was deployed,
// currentDeployment 1, the wave's mark set, eventSpawnerFinished raised with
// true); otherwise currentDeployment + 1 and, with autoDeploy, a delayed call of
// "StartWave" after a random delay in [minTimeForNextDeployment,
// maxTimeForNextDeployment]. A pending delayed call is never cancelled.
//
// Group sizes and deployment counts below 1 count as 1 and negative amounts as 0,
// so arithmetic never divides by zero and every entry ends. Without a spawner
// picker a deployment places nothing (logged once).

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Handlers.h"
#include "platform/Object.h"
#include "platform/Sequence.h"
#include "waves/SpawnerPickers/ISpawnerPicker.h"
#include "waves/Spawners/SpawnerBase.h"

namespace Skirmora::Spawners {

class PerWaveCustom final : public platform::Behaviour<PerWaveCustom, SpawnerBase> {
 public:
  struct EnemyCount {
    // Kept as "Enemy " followed by the 1-based position.
    std::string name;
    platform::Ref<platform::GameObject> gameObject;
    // Units of this template in the whole wave.
    int amount = 1;
    // Units that appear together, 1 to amount.
    int groupSize = 1;
  };
  struct SingleWave {
    // Kept as "Wave " followed by the 1-based position.
    std::string name;
    std::vector<EnemyCount> enemies;
    int deployments = 1;
  };

  PerWaveCustom() = default;
  // A copy takes the configuration, not the run state.
  PerWaveCustom(const PerWaveCustom& o);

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
  // entries named "Enemy N", amounts at least 1, group sizes 1 to amount; waves
  // named "Wave N", deployments at least 1.
  void OnValidate() override;

  const platform::HandlerTable* Handlers() const override;

 protected:
  void Start() override;

 private:
  platform::Sequence DeployTroops(int wave);

  int currentWave = 0;
  int currentDeployment = 1;
  std::vector<bool> waveCompletion;
  platform::Ref<SpawnerPickers::ISpawnerPicker> spawnerPicker;
  bool reportedNoPicker = false;
};

}  // namespace Skirmora::Spawners

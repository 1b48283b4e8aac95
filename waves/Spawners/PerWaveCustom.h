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
// Starting a wave and the end of a deployment: see PerWaveSpawner.h.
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
// After the last step, the end of the deployment (PerWaveSpawner::FinishDeployment).
//
// Group sizes and deployment counts below 1 count as 1 and negative amounts as 0,
// so arithmetic never divides by zero and every entry ends. Without a spawner
// picker a deployment places nothing (logged once).

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"
#include "waves/SpawnerPickers/ISpawnerPicker.h"
#include "waves/Spawners/PerWaveSpawner.h"

namespace Skirmora::Spawners {

namespace detail {
struct CustomEnemyCount {
  // Kept as "Enemy " followed by the 1-based position.
  std::string name;
  platform::Ref<platform::GameObject> gameObject;
  // Units of this template in the whole wave.
  int amount = 1;
  // Units that appear together, 1 to amount.
  int groupSize = 1;
};
struct CustomWave {
  // Kept as "Wave " followed by the 1-based position.
  std::string name;
  std::vector<CustomEnemyCount> enemies;
  int deployments = 1;
};
}  // namespace detail

class PerWaveCustom final : public platform::Behaviour<PerWaveCustom, PerWaveSpawner<detail::CustomWave>> {
 public:
  using EnemyCount = detail::CustomEnemyCount;
  using SingleWave = detail::CustomWave;

  PerWaveCustom() = default;
  // A copy takes the configuration, not the run state.
  PerWaveCustom(const PerWaveCustom& o) : Behaviour(o) {}

  // spawnRate above 0 (0.1 otherwise); min delay at least 0 and at most the max;
  // entries named "Enemy N", amounts at least 1, group sizes 1 to amount; waves
  // named "Wave N", deployments at least 1.
  void OnValidate() override;

 protected:
  void Start() override;

 private:
  platform::Sequence DeployTroops(int wave) override;

  platform::Ref<SpawnerPickers::ISpawnerPicker> spawnerPicker;
  bool reportedNoPicker = false;
};

}  // namespace Skirmora::Spawners

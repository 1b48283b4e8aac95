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

#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"
#include "waves/Spawners/PerWaveSpawner.h"

namespace Skirmora::Spawners {

namespace detail {
struct PoolEnemyCount {
  // Kept as "Enemy " followed by the 1-based position.
  std::string name;
  platform::Ref<platform::GameObject> gameObject;
  // Units that appear together, 1 to the wave's poolSize.
  int groupSize = 1;
};
struct PoolWave {
  // Kept as "Wave " followed by the 1-based position.
  std::string name;
  std::vector<PoolEnemyCount> enemies;
  // Units in the whole wave.
  int poolSize = 1;
  int deployments = 1;
};
}  // namespace detail

class PerWaveRandomPool final : public platform::Behaviour<PerWaveRandomPool, PerWaveSpawner<detail::PoolWave>> {
 public:
  using EnemyCount = detail::PoolEnemyCount;
  using SingleWave = detail::PoolWave;

  // spawnRate above 0 (0.1 otherwise); min delay at least 0 and at most the max;
  // per wave, first its entries (named "Enemy N", group sizes at least 1 and at
  // most the pool size as it stands), then the wave (named "Wave N", pool size
  // and deployments at least 1).
  void OnValidate() override;

 protected:
  void Start() override;

 private:
  platform::Sequence DeployTroops(int wave) override;
};

}  // namespace Skirmora::Spawners

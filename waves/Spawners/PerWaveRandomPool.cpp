/*
 * Runs waves whose units are drawn at random from a pool, one deployment at a time. Start prepares
 * the counters and lookups; after that, starting a wave runs DeployTroops as a coroutine, which
 * places groups through PlaceGroup, pauses after each and hands over to FinishDeployment.
 * OnValidate normalises edited wave data.
 */
#include "waves/Spawners/PerWaveRandomPool.h"

#include <algorithm>

#include "platform/core/World.h"

namespace Skirmora::Spawners {

void PerWaveRandomPool::Start() {
  FindParent();
  InvertSpawnRate();
  ResetWaveCounters();
  if (FindEndPoints()) {
    for (const SingleWave& wave : enemyWaves) {
      if (eventTotalEnemies) eventTotalEnemies->Raise(wave.poolSize);
      for (const EnemyCount& entry : wave.enemies) endPoints->SetValidEndPointsPerEnemy(entry.gameObject);
    }
  }
  FindWaveConfig();
}

platform::Sequence PerWaveRandomPool::DeployTroops(int w) {
  int deployedCount = 0;
  int toDeploy = 0;
  if (const SingleWave* wave = WaveAt(w)) {
    const int poolSize = wave->poolSize;
    const int deployments = std::max(wave->deployments, 1);
    toDeploy = poolSize / deployments;
    // The last deployment takes the remainder so the shares add up to the pool: 10 units in 3
    // deployments give 3, 3 and 4.
    if (deployments != 1 && IsLastDeployment(w)) toDeploy += poolSize % deployments;
  }

  while (deployedCount < toDeploy) {
    const int leftOverPoolSize = toDeploy - deployedCount;
    // Looked up again after each wait, because an edit to the list during the pause could leave an
    // earlier pointer dangling.
    const SingleWave* wave = WaveAt(w);
    const int entries = wave ? static_cast<int>(wave->enemies.size()) : 0;
    if (entries == 0) {
      world().log().Error(Where() + ": wave " + std::to_string(w + 1) + " has no enemies to draw from; " +
                          std::to_string(leftOverPoolSize) + " units of this deployment are not placed");
      co_await spawnWait;
      break;
    }
    const int index = world().random().Range(0, entries);
    // A copy, because PlaceGroup keeps using the template by reference while listeners it triggers
    // may change the list.
    const EnemyCount entry = wave->enemies[static_cast<std::size_t>(index)];
    const int groupSize = std::min(std::max(entry.groupSize, 1), leftOverPoolSize);
    deployedCount += PlaceGroup(entry.gameObject, groupSize, w);
    co_await spawnWait;
  }

  FinishDeployment(w);
}

void PerWaveRandomPool::OnValidate() {
  ValidateTiming();
  for (std::size_t i = 0; i < enemyWaves.size(); ++i) {
    SingleWave wave = enemyWaves[i];
    for (std::size_t j = 0; j < wave.enemies.size(); ++j) {
      EnemyCount entry = wave.enemies[j];
      entry.name = "Enemy " + std::to_string(j + 1);
      if (entry.groupSize < 1)
        entry.groupSize = 1;
      else if (entry.groupSize > wave.poolSize)
        entry.groupSize = wave.poolSize;
      wave.enemies[j] = entry;
    }
    wave.name = "Wave " + std::to_string(i + 1);
    if (wave.poolSize < 1) wave.poolSize = 1;
    if (wave.deployments < 1) wave.deployments = 1;
    enemyWaves[i] = wave;
  }
}

}  // namespace Skirmora::Spawners

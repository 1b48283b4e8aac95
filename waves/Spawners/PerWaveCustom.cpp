/*
 * Runs hand-made waves, one deployment at a time. Start prepares the counters, end points and
 * picker that DeployTroops later relies on. DeployTroops is a coroutine that takes entries from
 * the picker, places their share in groups with a wait after each step, and closes with
 * FinishDeployment. OnValidate keeps the configured numbers in range.
 */
#include "waves/Spawners/PerWaveCustom.h"

#include <algorithm>

#include "platform/core/World.h"

namespace Skirmora::Spawners {

void PerWaveCustom::Start() {
  FindParent();
  InvertSpawnRate();
  ResetWaveCounters();
  if (FindEndPoints()) {
    for (const SingleWave& wave : enemyWaves)
      for (const EnemyCount& entry : wave.enemies) {
        if (eventTotalEnemies) eventTotalEnemies->Raise(entry.amount);
        endPoints->SetValidEndPointsPerEnemy(entry.gameObject);
      }
  }
  FindWaveConfig();
  spawnerPicker = GetComponent<SpawnerPickers::ISpawnerPicker>();
}

platform::Sequence PerWaveCustom::DeployTroops(int w) {
  bool finishedDeploying = false;
  bool calculatedTroops = false;
  int toDeploy = 0, deployedCount = 0, currentEnemy = 0, currentGroup = 0, amountFullGroups = 0;
  platform::Ref<platform::GameObject> enemyTemplate;
  int groupSize = 1;

  if (SpawnerPickers::ISpawnerPicker* picker = spawnerPicker.get()) {
    const SingleWave* wave = WaveAt(w);
    picker->SetListSize(wave ? static_cast<int>(wave->enemies.size()) : 0);
  } else {
    ReportOnce(reportedNoPicker, Where() + " has no spawner picker; its deployments place nothing");
  }

  while (!finishedDeploying) {
    if (!calculatedTroops) {
      SpawnerPickers::ISpawnerPicker* picker = spawnerPicker.get();
      currentEnemy = picker ? picker->GetIndex() : -1;
      // The wave is looked up again for each entry and its values are copied into locals, so no
      // pointer into enemyWaves is used after a wait.
      const SingleWave* wave = WaveAt(w);
      const EnemyCount* entry = wave && currentEnemy >= 0 && static_cast<std::size_t>(currentEnemy) < wave->enemies.size()
                                    ? &wave->enemies[static_cast<std::size_t>(currentEnemy)]
                                    : nullptr;
      if (!entry) {
        finishedDeploying = true;
        co_await platform::NextFrame{};
        calculatedTroops = true;
      } else {
        const int amount = std::max(entry->amount, 0);
        const int deployments = std::max(wave->deployments, 1);
        enemyTemplate = entry->gameObject;
        groupSize = std::max(entry->groupSize, 1);
        toDeploy = amount / deployments;
        amountFullGroups = toDeploy / groupSize;
        // With amount 11 in 3 deployments the shares are 3, 3 and 3 + 2 = 5, which add up to 11.
        if (deployments != 1 && IsLastDeployment(w)) toDeploy += amount % deployments;
        calculatedTroops = true;
      }
    }
    if (toDeploy >= 1) {
      // The odd-sized group comes at the position counted before the remainder was added. For
      // amount 14, 5 deployments and groups of 3, the last share is 2 + 4 = 6 with 0 full groups,
      // so the steps place 0, 3 and 3.
      const int size = currentGroup == amountFullGroups ? toDeploy % groupSize : groupSize;
      deployedCount += PlaceGroup(enemyTemplate, size, w);
      ++currentGroup;
    }
    // An entry whose share is 0 matches at once and uses up one interval without placing anything.
    if (toDeploy == deployedCount) {
      calculatedTroops = false;
      toDeploy = 0;
      deployedCount = 0;
      currentGroup = 0;
    }
    co_await spawnWait;
  }

  FinishDeployment(w);
}

void PerWaveCustom::OnValidate() {
  ValidateTiming();
  for (std::size_t i = 0; i < enemyWaves.size(); ++i) {
    SingleWave wave = enemyWaves[i];
    for (std::size_t j = 0; j < wave.enemies.size(); ++j) {
      EnemyCount entry = wave.enemies[j];
      entry.name = "Enemy " + std::to_string(j + 1);
      // The amount is raised first because it caps the group size: amount 0 with group size 5
      // becomes 1 and 1.
      if (entry.amount < 1) entry.amount = 1;
      if (entry.groupSize < 1)
        entry.groupSize = 1;
      else if (entry.groupSize > entry.amount)
        entry.groupSize = entry.amount;
      wave.enemies[j] = entry;
    }
    wave.name = "Wave " + std::to_string(i + 1);
    if (wave.deployments < 1) wave.deployments = 1;
    enemyWaves[i] = wave;
  }
}

}  // namespace Skirmora::Spawners

#include "waves/Spawners/PerWaveRandomPool.h"

#include <algorithm>

#include "platform/World.h"

namespace Skirmora::Spawners {

PerWaveRandomPool::PerWaveRandomPool(const PerWaveRandomPool& o)
    : Behaviour(o),
      showWaveListControls(o.showWaveListControls),
      showEnemiesListControls(o.showEnemiesListControls),
      enemyWaves(o.enemyWaves),
      minTimeForNextDeployment(o.minTimeForNextDeployment),
      maxTimeForNextDeployment(o.maxTimeForNextDeployment),
      autoDeploy(o.autoDeploy),
      eventTotalEnemies(o.eventTotalEnemies) {}

void PerWaveRandomPool::Start() {
  FindParent();
  InvertSpawnRate();
  currentWave = 0;
  currentDeployment = 1;
  for (std::size_t i = 0; i < enemyWaves.size(); ++i) waveCompletion.push_back(false);
  if (FindEndPoints()) {
    for (const SingleWave& wave : enemyWaves) {
      if (eventTotalEnemies) eventTotalEnemies->Raise(wave.poolSize);
      for (const EnemyCount& entry : wave.enemies) endPoints->SetValidEndPointsPerEnemy(entry.gameObject);
    }
  }
  FindWaveConfig();
}

void PerWaveRandomPool::StartWave() {
  if (currentWave >= static_cast<int>(enemyWaves.size())) {
    platform::Debug::Log("Final wave already reached. No more waves left!");
    return;
  }
  BeginRun(DeployTroops(currentWave));
}

void PerWaveRandomPool::StartWave(int wave) {
  if (wave < 0 || wave >= static_cast<int>(enemyWaves.size())) {
    platform::Debug::LogError("Given wave number is invalid");
    return;
  }
  BeginRun(DeployTroops(wave));
}

bool PerWaveRandomPool::IsWaveCompleted(int wave) {
  return wave >= 0 && static_cast<std::size_t>(wave) < waveCompletion.size() &&
         waveCompletion[static_cast<std::size_t>(wave)];
}

platform::Sequence PerWaveRandomPool::DeployTroops(int w) {
  // The wave is read by index at every step; a list edited while a deployment
  // runs is never read outside its bounds.
  auto waveAt = [this](int index) -> const SingleWave* {
    return index >= 0 && static_cast<std::size_t>(index) < enemyWaves.size()
               ? &enemyWaves[static_cast<std::size_t>(index)]
               : nullptr;
  };

  int deployedCount = 0;
  int toDeploy = 0;
  if (const SingleWave* wave = waveAt(w)) {
    const int poolSize = wave->poolSize;
    const int deployments = std::max(wave->deployments, 1);
    toDeploy = poolSize / deployments;
    if (deployments != 1 && currentDeployment == deployments) toDeploy += poolSize % deployments;
  }

  while (deployedCount < toDeploy) {
    const int leftOverPoolSize = toDeploy - deployedCount;
    const SingleWave* wave = waveAt(w);
    const int entries = wave ? static_cast<int>(wave->enemies.size()) : 0;
    if (entries == 0) {
      world().log().Error(Where() + ": wave " + std::to_string(w + 1) + " has no enemies to draw from; " +
                          std::to_string(leftOverPoolSize) + " units of this deployment are not placed");
      co_await spawnWait;
      break;
    }
    const int index = world().random().Range(0, entries);
    const EnemyCount entry = wave->enemies[static_cast<std::size_t>(index)];
    const int groupSize = std::min(std::max(entry.groupSize, 1), leftOverPoolSize);
    deployedCount += PlaceGroup(entry.gameObject, groupSize, w);
    co_await spawnWait;
  }

  const SingleWave* wave = waveAt(w);
  const int deployments = wave ? std::max(wave->deployments, 1) : 1;
  if (currentDeployment == deployments) {
    waveInProgress = false;
    ++currentWave;
    currentDeployment = 1;
    if (static_cast<std::size_t>(w) < waveCompletion.size()) waveCompletion[static_cast<std::size_t>(w)] = true;
    EndRun();
  } else {
    ++currentDeployment;
    if (autoDeploy)
      Invoke("StartWave", world().random().Range(minTimeForNextDeployment, maxTimeForNextDeployment));
  }
}

void PerWaveRandomPool::OnValidate() {
  if (!(spawnRate > 0.0f)) spawnRate = 0.1f;
  if (minTimeForNextDeployment < 0.0f) minTimeForNextDeployment = 0.0f;
  if (minTimeForNextDeployment > maxTimeForNextDeployment) minTimeForNextDeployment = maxTimeForNextDeployment;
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

const platform::HandlerTable* PerWaveRandomPool::Handlers() const {
  static const platform::HandlerTable table{
      {PLATFORM_HANDLER_SIG(PerWaveRandomPool, StartWave, void (PerWaveRandomPool::*)())}};
  return &table;
}

}  // namespace Skirmora::Spawners

#include "waves/Spawners/PerWaveCustom.h"

#include <algorithm>

#include "platform/World.h"

namespace Skirmora::Spawners {

PerWaveCustom::PerWaveCustom(const PerWaveCustom& o)
    : Behaviour(o),
      showWaveListControls(o.showWaveListControls),
      showEnemiesListControls(o.showEnemiesListControls),
      enemyWaves(o.enemyWaves),
      minTimeForNextDeployment(o.minTimeForNextDeployment),
      maxTimeForNextDeployment(o.maxTimeForNextDeployment),
      autoDeploy(o.autoDeploy),
      eventTotalEnemies(o.eventTotalEnemies) {}

void PerWaveCustom::Start() {
  FindParent();
  InvertSpawnRate();
  currentWave = 0;
  currentDeployment = 1;
  for (std::size_t i = 0; i < enemyWaves.size(); ++i) waveCompletion.push_back(false);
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

void PerWaveCustom::StartWave() {
  if (currentWave >= static_cast<int>(enemyWaves.size())) {
    platform::Debug::Log("Final wave already reached. No more waves left!");
    return;
  }
  BeginRun(DeployTroops(currentWave));
}

void PerWaveCustom::StartWave(int wave) {
  if (wave < 0 || wave >= static_cast<int>(enemyWaves.size())) {
    platform::Debug::LogError("Given wave number is invalid");
    return;
  }
  BeginRun(DeployTroops(wave));
}

bool PerWaveCustom::IsWaveCompleted(int wave) {
  return wave >= 0 && static_cast<std::size_t>(wave) < waveCompletion.size() &&
         waveCompletion[static_cast<std::size_t>(wave)];
}

platform::Sequence PerWaveCustom::DeployTroops(int w) {
  // The wave is read by index at every step; a list edited while a deployment
  // runs is never read outside its bounds.
  auto waveAt = [this](int index) -> const SingleWave* {
    return index >= 0 && static_cast<std::size_t>(index) < enemyWaves.size()
               ? &enemyWaves[static_cast<std::size_t>(index)]
               : nullptr;
  };
  auto deploymentsOf = [&](int index) {
    const SingleWave* wave = waveAt(index);
    return wave ? std::max(wave->deployments, 1) : 1;
  };

  bool finishedDeploying = false;
  bool calculatedTroops = false;
  int toDeploy = 0, deployedCount = 0, currentEnemy = 0, currentGroup = 0, amountFullGroups = 0;
  platform::Ref<platform::GameObject> enemyTemplate;
  int groupSize = 1;

  if (SpawnerPickers::ISpawnerPicker* picker = spawnerPicker.get()) {
    const SingleWave* wave = waveAt(w);
    picker->SetListSize(wave ? static_cast<int>(wave->enemies.size()) : 0);
  } else {
    ReportOnce(reportedNoPicker, Where() + " has no spawner picker; its deployments place nothing");
  }

  while (!finishedDeploying) {
    if (!calculatedTroops) {
      SpawnerPickers::ISpawnerPicker* picker = spawnerPicker.get();
      currentEnemy = picker ? picker->GetIndex() : -1;
      const SingleWave* wave = waveAt(w);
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
        if (deployments != 1 && currentDeployment == deployments) toDeploy += amount % deployments;
        calculatedTroops = true;
      }
    }
    if (toDeploy >= 1) {
      const int size = currentGroup == amountFullGroups ? toDeploy % groupSize : groupSize;
      deployedCount += PlaceGroup(enemyTemplate, size, w);
      ++currentGroup;
    }
    if (toDeploy == deployedCount) {
      calculatedTroops = false;
      toDeploy = 0;
      deployedCount = 0;
      currentGroup = 0;
    }
    co_await spawnWait;
  }

  if (currentDeployment == deploymentsOf(w)) {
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

void PerWaveCustom::OnValidate() {
  if (!(spawnRate > 0.0f)) spawnRate = 0.1f;
  if (minTimeForNextDeployment < 0.0f) minTimeForNextDeployment = 0.0f;
  if (minTimeForNextDeployment > maxTimeForNextDeployment) minTimeForNextDeployment = maxTimeForNextDeployment;
  for (std::size_t i = 0; i < enemyWaves.size(); ++i) {
    SingleWave wave = enemyWaves[i];
    for (std::size_t j = 0; j < wave.enemies.size(); ++j) {
      EnemyCount entry = wave.enemies[j];
      entry.name = "Enemy " + std::to_string(j + 1);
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

const platform::HandlerTable* PerWaveCustom::Handlers() const {
  static const platform::HandlerTable table{
      {PLATFORM_HANDLER_SIG(PerWaveCustom, StartWave, void (PerWaveCustom::*)())}};
  return &table;
}

}  // namespace Skirmora::Spawners

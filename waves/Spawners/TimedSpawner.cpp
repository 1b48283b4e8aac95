/*
 * Places groups drawn by weight for a limited time instead of in waves. StartWave passes a
 * DeployTroops coroutine to BeginRun, and its loop draws and places groups while maxTime is
 * positive. Update lowers that same maxTime during a run, so the field is both the setting and the
 * time left.
 */
#include "waves/Spawners/TimedSpawner.h"

#include "platform/core/World.h"

namespace Skirmora::Spawners {

TimedSpawner::TimedSpawner(const TimedSpawner& o)
    : Behaviour(o), showEnemiesListControls(o.showEnemiesListControls), enemyList(o.enemyList), maxTime(o.maxTime) {}

void TimedSpawner::Start() {
  FindParent();
  InvertSpawnRate();
  // Decided once, before DeployTroops overwrites maxTime, so a countdown that later reaches zero
  // is not taken for endless.
  isEndless = maxTime == 0.0f;
  if (FindEndPoints())
    for (const EnemyWithWeight& entry : enemyList) endPoints->SetValidEndPointsPerEnemy(entry.gameObject);
  FindWaveConfig();
}

void TimedSpawner::Update() {
  if (!isEndless && waveInProgress && maxTime > 0.0f) maxTime -= world().time().deltaTime();
}

void TimedSpawner::StartWave() { BeginRun(DeployTroops()); }

void TimedSpawner::StartWave(int /*wave*/) {
  platform::Debug::Log("TimedSpawner does not have waves. Spawning like normal.");
  // BeginRun would stop the sequence already running, so a call during a run is ignored.
  if (!waveInProgress) StartWave();
}

bool TimedSpawner::IsWaveCompleted(int /*wave*/) { return !waveInProgress; }

int TimedSpawner::GetEnemyIndex() {
  long long total = 0;
  for (const EnemyWithWeight& entry : enemyList) total += entry.weight;
  // With weights 1 and 3 the total is 4; a draw of 0.5 gives 2, which is not below 1, so 1 is
  // subtracted and the remaining 1 is below 3: index 1.
  float value = world().random().value() * static_cast<float>(total);
  int lastPositive = -1;
  for (std::size_t j = 0; j < enemyList.size(); ++j) {
    const int weight = enemyList[j].weight;
    if (value < static_cast<float>(weight)) return static_cast<int>(j);
    value -= static_cast<float>(weight);
    if (weight > 0) lastPositive = static_cast<int>(j);
  }
  // Only a draw on the total itself (or rounding at its edge) gets here with a
  // positive weight in the list.
  return lastPositive;
}

platform::Sequence TimedSpawner::DeployTroops() {
  const int run = runsStarted++;
  bool reportedNoEntry = false;
  if (isEndless) maxTime = 1.0f;
  // BeginRun runs the first step before it raises the start event. Waiting a frame keeps EndRun
  // from coming first, which would leave the run marked as in progress.
  if (!(maxTime > 0.0f)) co_await platform::NextFrame{};
  while (maxTime > 0.0f) {
    const int index = GetEnemyIndex();
    if (index < 0) {
      ReportOnce(reportedNoEntry, Where() + " has no enemy with a positive weight; nothing is placed");
    } else {
      const EnemyWithWeight entry = enemyList[static_cast<std::size_t>(index)];
      PlaceGroup(entry.gameObject, entry.groupSize < 1 ? 1 : entry.groupSize, run);
    }
    co_await spawnWait;
  }
  EndRun();
}

void TimedSpawner::OnValidate() {
  if (maxTime < 0.0f) maxTime = 0.0f;
  if (spawnRate < 0.0f) spawnRate = 0.1f;
  for (std::size_t j = 0; j < enemyList.size(); ++j) {
    EnemyWithWeight entry = enemyList[j];
    entry.name = "Enemy " + std::to_string(j + 1);
    if (entry.groupSize < 1) entry.groupSize = 1;
    if (entry.weight < 0) entry.weight = 0;
    enemyList[j] = entry;
  }
}

const platform::HandlerTable* TimedSpawner::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER_SIG(TimedSpawner, StartWave, void (TimedSpawner::*)())}};
  return &table;
}

}  // namespace Skirmora::Spawners

#pragma once
// A spawner without waves: once started it places one group at once and then one
// group after every spawn interval, for `maxTime` seconds of scaled time or, with
// `maxTime` 0, endlessly. Each group's template is drawn from a weighted list.
//
// Set-up on start, in order: Parent; spawnRate inverted (0 gives an endless
// interval: the first group comes, the sequence never resumes); isEndless =
// (maxTime == 0); the EndPoint, with every template registered in list order;
// the configurator.
//
// The run (see SpawnerBase for its start and end): at its first step an endless
// run sets maxTime to 1, which nothing counts down. While maxTime > 0 (tested at
// the first step and after every wait): draw an entry, take one start point, the
// preset index, place entry.groupSize units, wait the interval. Then the run
// ends: waveInProgress false, eventSpawnerFinished raised with true.
// A run whose time was already used up by an earlier one places nothing and
// ends on the next frame, after its start was announced: the manager sees the
// start and then the end, so it can finish again, and a listener that restarts
// the spawner on its end ("loop this spawner") restarts it once per frame
// instead of recursing inside the start. The time is not given back.
//
// Every frame, while in a run, not endless and maxTime > 0, the frame's scaled
// time is subtracted from maxTime, in place (it can end slightly below 0, and the
// time used up is not given back between runs). Without a spawner-finished event
// the spawner never enters the run state, so a limited run never counts down.
//
// GetEnemyIndex: total = the sum of the weights; value = a random value in [0, 1]
// times total; the first entry whose weight exceeds what is left of the value,
// subtracting each weight passed. A draw that lands exactly on the total takes
// the last entry with a positive weight. With no positive weight (or no entry)
// it gives -1: that step places nothing and logs an error (once per run), and the
// run goes on and ends as usual.

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"
#include "waves/Spawners/SpawnerBase.h"

namespace Skirmora::Spawners {

class TimedSpawner final : public platform::Behaviour<TimedSpawner, SpawnerBase> {
 public:
  struct EnemyWithWeight {
    // Kept as "Enemy " followed by the 1-based position.
    std::string name;
    platform::Ref<platform::GameObject> gameObject;
    int groupSize = 1;
    int weight = 0;
  };

  TimedSpawner() = default;
  // A copy takes the configuration, not the run state.
  TimedSpawner(const TimedSpawner& o);

  bool showEnemiesListControls = true;
  std::vector<EnemyWithWeight> enemyList;
  // Length of a run in seconds; 0 means endless. Counted down in place during a run.
  float maxTime = 0.0f;

  std::vector<EnemyWithWeight>& EnemyList() { return enemyList; }
  const std::vector<EnemyWithWeight>& EnemyList() const { return enemyList; }
  float MaxTime() const { return maxTime; }
  void MaxTime(float value) { maxTime = value; }

  bool IsEndless() const { return isEndless; }
  // How many runs (deployment sequences) have been started.
  int RunsStarted() const { return runsStarted; }

  void StartWave() override;
  // "TimedSpawner does not have waves. Spawning like normal." (info); then a run,
  // unless one is in progress.
  void StartWave(int wave) override;
  bool IsWaveCompleted(int wave) override;

  int GetEnemyIndex();

  // maxTime at least 0; a negative rate becomes 0.1 (0 stays); entries named
  // "Enemy N", group sizes at least 1, weights at least 0.
  void OnValidate() override;

  const platform::HandlerTable* Handlers() const override;

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Sequence DeployTroops();

  bool isEndless = false;
  int runsStarted = 0;
};

}  // namespace Skirmora::Spawners

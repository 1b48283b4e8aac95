#pragma once
// What every spawner shares: set-up on start, the run state with its
// spawner-finished notification, placing a group of units, the end-point preset
// index and SetEndPoint.
//
// Set-up steps (each spawner calls them in its own order from Start):
//   FindParent        Parent = the transform of the object `enemyParentObject`
//                     names (a name or a "/" path); none when nothing is found
//   InvertSpawnRate   spawnRate = 1 / spawnRate: from then on the wait in seconds
//                     after every deployment step (0 gives an endless wait)
//   FindEndPoints     the EndPoint on this object; SetEndPoints tells whether
//                     there is one
//   FindWaveConfig    the WaveConfigurator on this object
//
// A run: BeginRun stops the sequence started last, starts the new one (its first
// step runs at once, inside the call) and then, only when `eventSpawnerFinished`
// is set and no run is in progress, raises it with false and enters the run.
// EndRun leaves the run and raises the event with true. Without the event a
// spawner never enters the run state and always reports itself done.
//
// Placing a group (PlaceGroup), in this order: one start point from the
// configurator's start area; the preset index (only when end points are set and
// the template has a list: a random index into it); then per unit: instantiate
// the template at the point with the identity rotation under Parent; for the
// first unit the formation offsets; move by offset i; raise
// `eventDeployedEnemies` and then `eventAliveEnemies` with 1 (each if set);
// SetEndPoint when end points are set.
//
// Missing pieces the scene should have provided do not stop a spawner: without a
// start area units appear at the spawner's own position, without a formation (or
// with too few offsets) they stand unmoved at the point, and a template that no
// longer exists places nothing while its units still count towards the
// deployment, so waves still complete (one destroyed while its group is placed
// places no further units). Each is logged as an error once.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"
#include "platform/core/Transform.h"
#include "waves/EndPoints/EndPoint.h"
#include "waves/Events/BoolEvent.h"
#include "waves/Events/IntEvent.h"
#include "waves/Spawners/ISpawner.h"

namespace Skirmora {
class WaveConfigurator;
}

namespace Skirmora::Spawners {

class SpawnerBase : public platform::Component, public ISpawner {
 public:
  SpawnerBase() = default;
  // A copy takes the configuration, never the run state, the references found on
  // start or the tool hook.
  SpawnerBase(const SpawnerBase& o);

  // Configured as steps (groups) per second; on start replaced by its reciprocal.
  float spawnRate = 0.0f;
  std::string enemyParentObject;
  platform::Ref<Events::BoolEvent> eventSpawnerFinished;
  platform::Ref<Events::IntEvent> eventDeployedEnemies;
  platform::Ref<Events::IntEvent> eventAliveEnemies;

  // For tools that watch a site (previews, traces); not scene data. Called for
  // every unit right after it is placed, with the wave it belongs to (the timed
  // spawner passes the 0-based number of its run).
  std::function<void(platform::GameObject& unit, int wave)> onUnitPlaced;

  float SpawnRate() const { return spawnRate; }
  void SpawnRate(float value) { spawnRate = value; }
  const platform::Ref<platform::Transform>& Parent() const { return parent; }
  void Parent(platform::Ref<platform::Transform> value) { parent = std::move(value); }
  bool SetEndPoints() const { return setEndPoints; }
  void SetEndPoints(bool value) { setEndPoints = value; }

  // Run-time state, for inspection.
  bool WaveInProgress() const { return waveInProgress; }
  const platform::SequenceHandle& CurrentIEnumerator() const { return currentIEnumerator; }
  const platform::Ref<WaveConfigurator>& WaveConfig() const { return waveConfig; }

  // Adds a SetAgentDestination to `unit` and, when the template has an end-point
  // list, lets it choose from that list starting at `presetIndex`.
  void SetEndPoint(const platform::Ref<platform::GameObject>& enemyTemplate, platform::GameObject& unit,
                   int presetIndex) override;
  bool IsSpawnerDone() override { return !waveInProgress; }

 protected:
  void FindParent();
  void InvertSpawnRate();
  bool FindEndPoints();
  void FindWaveConfig();

  void BeginRun(platform::Sequence deployment);
  void EndRun();

  // Places one group of `groupSize` units (0 places none but still takes a start
  // point and a preset index). Returns how many units count as placed.
  int PlaceGroup(const platform::Ref<platform::GameObject>& enemyTemplate, int groupSize, int wave);

  // Logs `message` as an error unless `reported` is set, then sets it.
  void ReportOnce(bool& reported, const std::string& message);
  std::string Where() const;

  bool waveInProgress = false;
  platform::Ref<WaveConfigurator> waveConfig;
  platform::Ref<EndPoints::EndPoint> endPoints;
  platform::SequenceHandle currentIEnumerator;
  // The wait after every step, made once on start and reused.
  platform::WaitForSeconds spawnWait{0.0f};

 private:
  int DrawPresetIndex(const platform::Ref<platform::GameObject>& enemyTemplate);

  // While it holds, the units after a group's first are placed quietly (see PlaceGroup).
  struct QuietWatch;

  platform::Ref<platform::Transform> parent;
  bool setEndPoints = false;
  bool reportedNoStartPoint = false;
  bool reportedNoFormation = false;
  bool reportedNoTemplate = false;
  // Formation offsets of the group being placed, kept between groups (not copied
  // with the component). A placement started from inside another finds it taken
  // and uses a list of its own.
  std::vector<platform::Vector3> formationScratch;
};

}  // namespace Skirmora::Spawners

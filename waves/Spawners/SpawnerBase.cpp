#include "waves/Spawners/SpawnerBase.h"

#include <cstddef>
#include <vector>

#include "platform/core/World.h"
#include "waves/EndPoints/SetAgentDestination.h"
#include "waves/WaveConfigurator.h"

namespace Skirmora::Spawners {

using platform::GameObject;
using platform::Ref;
using platform::Vector3;

SpawnerBase::SpawnerBase(const SpawnerBase& o)
    : Component(o),
      spawnRate(o.spawnRate),
      enemyParentObject(o.enemyParentObject),
      eventSpawnerFinished(o.eventSpawnerFinished),
      eventDeployedEnemies(o.eventDeployedEnemies),
      eventAliveEnemies(o.eventAliveEnemies) {}

std::string SpawnerBase::Where() const { return TypeName() + " on '" + name() + "'"; }

void SpawnerBase::ReportOnce(bool& reported, const std::string& message) {
  if (reported) return;
  reported = true;
  world().log().Error(message);
}

void SpawnerBase::FindParent() {
  GameObject* found = enemyParentObject.empty() ? nullptr : world().Find(enemyParentObject);
  parent = found ? Ref<platform::Transform>(found->transform()) : Ref<platform::Transform>();
}

void SpawnerBase::InvertSpawnRate() {
  spawnRate = 1.0f / spawnRate;
  spawnWait = platform::WaitForSeconds{spawnRate};
}

bool SpawnerBase::FindEndPoints() {
  endPoints = GetComponent<EndPoints::EndPoint>();
  setEndPoints = static_cast<bool>(endPoints);
  return setEndPoints;
}

void SpawnerBase::FindWaveConfig() { waveConfig = GetComponent<WaveConfigurator>(); }

void SpawnerBase::BeginRun(platform::Sequence deployment) {
  if (currentIEnumerator.IsRunning()) StopCoroutine(currentIEnumerator);
  currentIEnumerator = StartCoroutine(std::move(deployment));
  if (eventSpawnerFinished && !waveInProgress) {
    eventSpawnerFinished->Raise(false);
    waveInProgress = true;
  }
}

void SpawnerBase::EndRun() {
  waveInProgress = false;
  if (eventSpawnerFinished) eventSpawnerFinished->Raise(true);
}

int SpawnerBase::DrawPresetIndex(const Ref<GameObject>& enemyTemplate) {
  if (!setEndPoints) return 0;
  EndPoints::EndPoint* ep = endPoints.get();
  if (!ep) return 0;
  auto list = ep->GetEndPoints(enemyTemplate);
  if (!list) return 0;
  return world().random().Range(0, static_cast<int>(list->size()));
}

int SpawnerBase::PlaceGroup(const Ref<GameObject>& enemyTemplate, int groupSize, int wave) {
  WaveConfigurator* config = waveConfig.get();
  Vector3 position;
  if (StartPoints::IStartPoint* start = config ? config->StartPointScript().get() : nullptr) {
    position = start->GetPoint();
  } else {
    ReportOnce(reportedNoStartPoint, Where() + " has no start area on its wave configurator; units appear at the spawner");
    position = transform().position();
  }
  const int presetIndex = DrawPresetIndex(enemyTemplate);
  if (groupSize <= 0) return 0;

  const GameObject* original = enemyTemplate.get();
  if (!original) {
    ReportOnce(reportedNoTemplate, Where() + " has an enemy entry without a template; its units are skipped");
    return groupSize;
  }

  std::vector<Vector3> offsets = std::move(formationScratch);
  offsets.clear();
  for (int i = 0; i < groupSize; ++i) {
    GameObject& unit = world().Instantiate(*original, position, platform::Quaternion::identity(), parent.get());
    if (i == 0) {
      if (Formations::IFormation* formation = config ? config->FormationScript().get() : nullptr) {
        formation->MakeFormation(unit, groupSize, offsets);
        if (offsets.size() < static_cast<std::size_t>(groupSize))
          ReportOnce(reportedNoFormation,
                     Where() + " got fewer formation places than units; the others stand at the start point");
      } else {
        ReportOnce(reportedNoFormation,
                   Where() + " has no formation on its wave configurator; units stand at the start point");
      }
    }
    if (static_cast<std::size_t>(i) < offsets.size())
      unit.transform().Translate(offsets[static_cast<std::size_t>(i)], platform::Space::World);
    if (Events::IntEvent* deployed = eventDeployedEnemies.get()) deployed->Raise(1);
    if (Events::IntEvent* alive = eventAliveEnemies.get()) alive->Raise(1);
    if (setEndPoints) SetEndPoint(enemyTemplate, unit, presetIndex);
    if (onUnitPlaced) onUnitPlaced(unit, wave);
  }
  formationScratch = std::move(offsets);
  return groupSize;
}

void SpawnerBase::SetEndPoint(const Ref<GameObject>& enemyTemplate, GameObject& unit, int presetIndex) {
  SetAgentDestination& destination = unit.AddComponent<SetAgentDestination>();
  EndPoints::EndPoint* ep = endPoints.get();
  if (!ep) return;
  if (auto list = ep->GetEndPoints(enemyTemplate)) destination.CalculateValidPath(std::move(list), presetIndex);
}

}  // namespace Skirmora::Spawners

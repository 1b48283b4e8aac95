#include "waves/Spawners/SpawnerBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/World.h"
#include "waves/EndPoints/SetAgentDestination.h"
#include "waves/WaveConfigurator.h"

namespace Skirmora::Spawners {

using platform::GameObject;
using platform::Ref;
using platform::Vector3;

namespace {
// A Ref member read once per unit of a group. What it resolved to is trusted
// again while no engine object has been destroyed since and the member still
// holds the same reference, bit for bit (a unit's Awake, a listener or the tool
// hook may assign it); otherwise it is resolved again. A member that holds a
// reference yet resolved to nothing is resolved at every read: an id handed out
// before its object was made turns alive without any destruction.
template <class T>
class HeldRef {
 public:
  explicit HeldRef(const Ref<T>& member) : member_(member) {}
  HeldRef(const HeldRef&) = delete;
  HeldRef& operator=(const HeldRef&) = delete;

  T* get() {
    if (platform::ObjectRegistry::Destructions() != stamp_ || !Unchanged()) [[unlikely]]
      Resolve();
    return object_;
  }

 private:
  static_assert(sizeof(Ref<T>) == 2 * sizeof(std::uint64_t), "a Ref is an id and a pointer");
  static constexpr std::uint64_t kNotTrusted = ~std::uint64_t{0};

  std::uint64_t Word(std::size_t i) const {
    std::uint64_t word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&member_) + i * sizeof word, sizeof word);
    return word;
  }
  bool Unchanged() const { return ((Word(0) ^ words_[0]) | (Word(1) ^ words_[1])) == 0; }
  [[gnu::noinline]] void Resolve() {
    object_ = member_.get();
    words_[0] = Word(0);
    words_[1] = Word(1);
    stamp_ = object_ || (words_[0] | words_[1]) == 0 ? platform::ObjectRegistry::Destructions() : kNotTrusted;
  }

  const Ref<T>& member_;
  T* object_ = nullptr;
  std::uint64_t words_[2] = {0, 0};
  std::uint64_t stamp_ = kNotTrusted;
};
}  // namespace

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

  platform::World& units = world();
  HeldRef<platform::Transform> parentNow(parent);
  HeldRef<Events::IntEvent> deployedNow(eventDeployedEnemies);
  HeldRef<Events::IntEvent> aliveNow(eventAliveEnemies);
  const Vector3* places = nullptr;
  std::size_t placeCount = 0;
  const auto instantiate = [&]() __attribute__((always_inline)) -> GameObject& {
    return units.Instantiate(*original, position, platform::Quaternion::identity(), parentNow.get());
  };
  const auto finish = [&](GameObject& unit, std::size_t i) __attribute__((always_inline)) {
    if (i < placeCount) unit.transform().Translate(places[i], platform::Space::World);
    if (Events::IntEvent* deployed = deployedNow.get()) deployed->Raise(1);
    if (Events::IntEvent* alive = aliveNow.get()) alive->Raise(1);
    if (setEndPoints) SetEndPoint(enemyTemplate, unit, presetIndex);
    if (onUnitPlaced) onUnitPlaced(unit, wave);
  };

  // The first unit also lays out the formation of the group.
  std::vector<Vector3> offsets = std::move(formationScratch);
  GameObject& first = instantiate();
  if (Formations::IFormation* formation = config ? config->FormationScript().get() : nullptr) {
    formation->MakeFormation(first, groupSize, offsets);
    if (offsets.size() < static_cast<std::size_t>(groupSize))
      ReportOnce(reportedNoFormation,
                 Where() + " got fewer formation places than units; the others stand at the start point");
  } else {
    offsets.clear();
    ReportOnce(reportedNoFormation,
               Where() + " has no formation on its wave configurator; units stand at the start point");
  }
  places = offsets.data();
  placeCount = offsets.size();
  finish(first, 0);
  for (int i = 1; i < groupSize; ++i) finish(instantiate(), static_cast<std::size_t>(i));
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

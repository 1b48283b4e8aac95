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

// The bits of a Ref (an id and a pointer), as one vector for comparisons.
using RefBits = std::uint64_t __attribute__((vector_size(16)));
template <class T>
[[gnu::always_inline]] inline RefBits Bits(const Ref<T>& ref) {
  static_assert(sizeof(Ref<T>) == sizeof(RefBits), "a Ref is an id and a pointer");
  RefBits bits;
  std::memcpy(&bits, &ref, sizeof bits);
  return bits;
}
template <class T>
bool IsEmpty(const Ref<T>& ref) {
  const RefBits bits = Bits(ref);
  return (bits[0] | bits[1]) == 0;
}
}  // namespace

// What the quiet units of a group depend on, as it stood when taken: the three
// members a unit's step reads, bit for bit, what each resolved to (all alive, or
// empty), the template (alive), the registry's destructions, the events' listener lists, and that there
// are no end points and no tool hook.
struct SpawnerBase::QuietWatch {
  RefBits refs[3];
  std::uint64_t destructions = 0, listeners = 0;
  platform::Transform* parent = nullptr;
  // The template, alive when taken.
  const GameObject* original = nullptr;

  // False (and no watch) when a unit's step has more to do, or the template is gone.
  bool Take(const SpawnerBase& s, const GameObject* templateNow);
  // Nothing of it changed since Take.
  [[gnu::always_inline]] bool Holds(const SpawnerBase& s) const {
    const RefBits d = (Bits(s.eventDeployedEnemies) ^ refs[0]) | (Bits(s.eventAliveEnemies) ^ refs[1]) |
                      (Bits(s.parent) ^ refs[2]);
    return ((platform::ObjectRegistry::Destructions() ^ destructions) | (Events::ListenerChanges() ^ listeners) |
            d[0] | d[1]) == 0 &&
           !s.setEndPoints && !s.onUnitPlaced;
  }
};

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
  const auto noTemplate = [&] {
    ReportOnce(reportedNoTemplate, Where() + " has an enemy entry without a template; its units are skipped");
  };
  if (!original) {
    noTemplate();
    return groupSize;
  }

  platform::World& units = world();
  // The template is read again for every unit placed the general way: a listener
  // may destroy it, or change the entry it came from.
  const Ref<GameObject> templateRef = enemyTemplate;
  HeldRef<GameObject> templateNow(templateRef);
  HeldRef<platform::Transform> parentNow(parent);
  HeldRef<Events::IntEvent> deployedNow(eventDeployedEnemies);
  HeldRef<Events::IntEvent> aliveNow(eventAliveEnemies);
  const Vector3* places = nullptr;
  std::size_t placeCount = 0;
  const auto finish = [&](GameObject& unit, std::size_t i) __attribute__((always_inline)) {
    if (i < placeCount) unit.transform().Translate(places[i], platform::Space::World);
    if (Events::IntEvent* deployed = deployedNow.get()) deployed->Raise(1);
    if (Events::IntEvent* alive = aliveNow.get()) alive->Raise(1);
    if (setEndPoints) SetEndPoint(enemyTemplate, unit, presetIndex);
    if (onUnitPlaced) onUnitPlaced(unit, wave);
  };

  // The first unit also lays out the formation of the group.
  std::vector<Vector3> offsets = std::move(formationScratch);
  const platform::Quaternion upright = platform::Quaternion::identity();
  GameObject& first = units.Instantiate(*original, position, upright, parentNow.get());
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

  // The other units. While a unit's step has nothing to do after its instantiation
  // and its move (no listener on either count event, no end points, no tool hook),
  // it is done on its own: the only code that can run in it is the unit's own
  // creation. A quiet watch taken before tells whether that changed anything the
  // step reads; when it did, the unit is finished the general way.
  const std::size_t count = static_cast<std::size_t>(groupSize);
  const std::size_t moved = placeCount < count ? placeCount : count;
  QuietWatch watch;
  bool watched = watch.Take(*this, templateNow.get());
  for (std::size_t i = 1; i < count; ++i) {
    if (watched) [[likely]] {
      GameObject& unit = units.Instantiate(*watch.original, position, upright, watch.parent);
      if (watch.Holds(*this)) [[likely]] {
        if (i < moved) unit.transform().Translate(places[i], platform::Space::World);
        continue;
      }
      finish(unit, i);
      watched = watch.Take(*this, templateNow.get());
      continue;
    }
    // Once general, the rest of the group is placed the general way.
    const GameObject* now = templateNow.get();
    if (!now) [[unlikely]] {
      noTemplate();
      break;
    }
    finish(units.Instantiate(*now, position, upright, parentNow.get()), i);
  }
  formationScratch = std::move(offsets);
  return groupSize;
}

bool SpawnerBase::QuietWatch::Take(const SpawnerBase& s, const GameObject* templateNow) {
  if (!templateNow || s.setEndPoints || s.onUnitPlaced) return false;
  const Events::IntEvent* deployed = s.eventDeployedEnemies.get();
  const Events::IntEvent* alive = s.eventAliveEnemies.get();
  if ((deployed && deployed->HasListeners()) || (alive && alive->HasListeners())) return false;
  parent = s.parent.get();
  // A member that names something yet resolves to nothing may name an id handed
  // out before its object was made, which turns alive without any destruction.
  const auto named = [](const auto& ref, const void* resolved) { return resolved || IsEmpty(ref); };
  if (!named(s.eventDeployedEnemies, deployed) || !named(s.eventAliveEnemies, alive) || !named(s.parent, parent))
    return false;
  destructions = platform::ObjectRegistry::Destructions();
  listeners = Events::ListenerChanges();
  refs[0] = Bits(s.eventDeployedEnemies);
  refs[1] = Bits(s.eventAliveEnemies);
  refs[2] = Bits(s.parent);
  original = templateNow;
  return true;
}

void SpawnerBase::SetEndPoint(const Ref<GameObject>& enemyTemplate, GameObject& unit, int presetIndex) {
  SetAgentDestination& destination = unit.AddComponent<SetAgentDestination>();
  EndPoints::EndPoint* ep = endPoints.get();
  if (!ep) return;
  if (auto list = ep->GetEndPoints(enemyTemplate)) destination.CalculateValidPath(std::move(list), presetIndex);
}

}  // namespace Skirmora::Spawners

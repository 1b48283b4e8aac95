/*
 * Runs the hand-written loops that set the cost the engine is measured against. Coroutines and
 * state machines share one scheme: a frame swaps two lists, then resumes what the last frame
 * queued while the other list fills. The spawner places units from preallocated blocks, wakes and
 * queues them, lets the next Frame start them, and takes blocks and ids back in DespawnAll for the
 * following wave. Coroutines and colliders find their instance's list through the file-level
 * pointers g_next and g_registry, so Start, Frame and SpawnGroup set these before running code
 * that appends.
 */
#include "Floors.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace robo::bench::floors {

namespace {
struct Ticker final : Updatable {
  int ticks = 0;
  void Update() override { ++ticks; }
};

struct Counter final : Listener {
  int hits = 0;
  void OnRaise() override { ++hits; }
};
}  // namespace

std::unique_ptr<Updatable> MakeTicker() { return std::make_unique<Ticker>(); }

std::unique_ptr<Listener> MakeListener() { return std::make_unique<Counter>(); }

void RaiseAll(const std::vector<Listener*>& listeners) {
  // Testing before decrementing visits size - 1 down to 0 with an unsigned index, and an empty
  // list makes no call.
  for (std::size_t i = listeners.size(); i-- > 0;) listeners[i]->OnRaise();
}

// --- bare coroutines -------------------------------------------------------------

namespace {
std::vector<std::coroutine_handle<>>* g_next = nullptr;

// A bare handle without a destructor: the coroutine frame lives until BareCoroutines destroys it.
struct Task {
  struct promise_type {
    Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    // Suspending before the body lets Start record the handle in all_ before the first resume.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
  };
  std::coroutine_handle<promise_type> handle;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { g_next->push_back(h); }
  void await_resume() const noexcept {}
};

// The coroutine keeps the reference across suspensions, so the counters must neither move nor die
// while it can be resumed. It counts before waiting, so Start itself adds one: after Start and
// three frames a counter has risen by 4.
Task EveryFrame(int& counter) {
  for (;;) {
    ++counter;
    co_await NextFrame{};
  }
}
}  // namespace

BareCoroutines::BareCoroutines() = default;
BareCoroutines::~BareCoroutines() {
  // Only all_ holds each handle exactly once; the frame lists hold copies, and destroying through
  // them would free a frame twice.
  for (auto h : all_) h.destroy();
}

void BareCoroutines::Start(int count, std::vector<int>& counters) {
  g_next = &next_;
  for (int i = 0; i < count; ++i) {
    Task t = EveryFrame(counters[static_cast<std::size_t>(i)]);
    all_.push_back(t.handle);
    t.handle.resume();
  }
  // Frame swaps the two buffers, so both need room for every handle to keep frames free of
  // allocation.
  current_.reserve(all_.size());
  next_.reserve(all_.size());
}

void BareCoroutines::Frame() {
  g_next = &next_;
  // Resumed coroutines push into next_, so the loop must walk a different vector, or a push could
  // invalidate its iterators. The clear drops last frame's handles but keeps the capacity.
  current_.swap(next_);
  next_.clear();
  for (std::coroutine_handle<> h : current_) h.resume();
}

// --- state machines ----------------------------------------------------------------

struct StateMachines::Machine {
  virtual ~Machine() = default;
  // Returns true to be stepped again next frame; false drops the machine from the schedule, though
  // owned_ keeps it alive.
  virtual bool Step() = 0;
};

namespace {
struct CountingMachine final : StateMachines::Machine {
  explicit CountingMachine(int& c) : counter(&c) {}
  int* counter;
  bool Step() override {
    ++*counter;
    return true;
  }
};
}  // namespace

StateMachines::StateMachines() = default;
StateMachines::~StateMachines() = default;

// Only queues the machines, so the first increment comes with the first Frame, unlike the
// coroutines.
void StateMachines::Start(int count, std::vector<int>& counters) {
  for (int i = 0; i < count; ++i) {
    owned_.push_back(std::make_unique<CountingMachine>(counters[static_cast<std::size_t>(i)]));
    next_.push_back(owned_.back().get());
  }
  current_.reserve(owned_.size());
}

void StateMachines::Frame() {
  current_.swap(next_);
  next_.clear();
  for (Machine* m : current_)
    if (m->Step()) next_.push_back(m);
}

// --- pooled spawner ----------------------------------------------------------------

namespace {
struct Vec3 {
  float x, y, z;
};
struct Quat {
  float x, y, z, w;
};

// Rotates without building a matrix, and holds only for a unit quaternion. A quarter turn about y,
// q = (0, 0.7071, 0, 0.7071), on (1, 0, 0) gives t = (0, 0, -1.4142) and the result (0, 0, -1).
Vec3 Rotate(Quat q, Vec3 v) {
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t{2 * (u.y * v.z - u.z * v.y), 2 * (u.z * v.x - u.x * v.z), 2 * (u.x * v.y - u.y * v.x)};
  return {v.x + q.w * t.x + (u.y * t.z - u.z * t.y), v.y + q.w * t.y + (u.z * t.x - u.x * t.z),
          v.z + q.w * t.z + (u.x * t.y - u.y * t.x)};
}
// The product turns by b first, then by a.
Quat Multiply(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Quat Normalised(Quat q) {
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return n > 0 ? Quat{q.x / n, q.y / n, q.z / n, q.w / n} : Quat{0, 0, 0, 1};
}
// A zero scale maps to 0, so a flattened axis yields a local coordinate of 0 instead of infinity
// or NaN.
float SafeInverse(float v) { return v != 0 ? 1.0f / v : 0.0f; }

struct Behaviour {
  virtual ~Behaviour() = default;
  virtual void Awake() = 0;
  virtual void OnEnable() = 0;
  virtual void Start() = 0;
  std::uint32_t id = 0;
  bool live = false;
  bool started = false;
};

struct RegistryEntry {
  std::uint64_t object;
  Behaviour* collider;
};
std::vector<RegistryEntry>* g_registry = nullptr;

struct ColliderPart final : Behaviour {
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  bool isTrigger = false;
  std::uint64_t objectOrder = 0;
  std::uint32_t registryIndex = 0xffffffffu;
  int awakes = 0;
  void Awake() override { ++awakes; }
  void OnEnable() override {
    live = true;
    registryIndex = static_cast<std::uint32_t>(g_registry->size());
    g_registry->push_back({objectOrder, this});
  }
  void Start() override { started = true; }
};

struct Unit {
  char name[32];
  char tag[16];
  int layer = 0;
  bool activeSelf = true;
  std::uint64_t creationOrder = 0;
  std::uint32_t objectId = 0, transformId = 0;
  Vec3 localPosition{0, 0, 0};
  Quat localRotation{0, 0, 0, 1};
  Vec3 localScale{1, 1, 1};
  struct Parent* parent = nullptr;
  ColliderPart collider;
  Unit* nextFree = nullptr;
};

struct Parent {
  Vec3 position{0, 0, 0};
  Quat rotation{0, 0, 0, 1};
  Vec3 scale{1, 1, 1};
  std::vector<Unit*> children;
};

struct Slot {
  void* object = nullptr;
  std::uint32_t generation = 1;
};
}  // namespace

struct PooledSpawner::Impl {
  Unit templ{};
  char cloneName[32] = {};
  Parent parent;
  // Sized once in the constructor and never resized, because the free list, objects, children and
  // registry point into it.
  std::vector<Unit> blocks;
  Unit* freeList = nullptr;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<Unit*> objects;
  std::vector<Behaviour*> pendingStarts;
  std::vector<RegistryEntry> registry;
  std::uint64_t nextCreationOrder = 1;
  long deployed = 0;
  long alive = 0;

  // Needs a free slot; the constructor provides three per block and Place takes a block first, so
  // the ids cannot run out before the blocks.
  std::uint32_t TakeId(void* o) {
    std::uint32_t s = freeSlots.back();
    freeSlots.pop_back();
    slots[s].object = o;
    return s;
  }
  void ReleaseId(std::uint32_t s) {
    slots[s].object = nullptr;
    ++slots[s].generation;
    freeSlots.push_back(s);
  }

  // A copy of the template under the parent at a world position and rotation:
  // configured first, then woken and enabled, its Start queued for the next frame.
  Unit* Place(Vec3 position, Quat rotation) {
    Unit* u = freeList;
    // An exhausted pool is detected before anything is changed.
    if (!u) return nullptr;
    freeList = u->nextFree;
    const Unit& t = templ;
    std::memcpy(u->name, cloneName, sizeof u->name);
    std::memcpy(u->tag, t.tag, sizeof u->tag);
    u->layer = t.layer;
    u->activeSelf = t.activeSelf;
    u->creationOrder = nextCreationOrder++;
    u->localRotation = t.localRotation;
    u->localScale = t.localScale;
    u->collider.center = t.collider.center;
    u->collider.size = t.collider.size;
    u->collider.isTrigger = t.collider.isTrigger;
    u->collider.objectOrder = u->creationOrder;
    // A reused block still carries the flag from its last life, and Frame would skip its Start.
    u->collider.started = false;
    u->objectId = TakeId(u);
    u->transformId = TakeId(u);
    u->collider.id = TakeId(&u->collider);
    u->parent = &parent;
    parent.children.push_back(u);
    objects.push_back(u);
    // The conjugate equals the inverse only for a unit quaternion, so SetParentPose must be given
    // one.
    const Quat inverse{-parent.rotation.x, -parent.rotation.y, -parent.rotation.z, parent.rotation.w};
    // Undoes the parent's translation, then rotation, then scale. With the parent at (10, 0, 0)
    // under a quarter turn about y, world (10, 0, -1) has offset (0, 0, -1) and becomes local (1,
    // 0, 0).
    const Vec3 local = Rotate(inverse, Vec3{position.x - parent.position.x, position.y - parent.position.y,
                                            position.z - parent.position.z});
    u->localPosition = {local.x * SafeInverse(parent.scale.x), local.y * SafeInverse(parent.scale.y),
                        local.z * SafeInverse(parent.scale.z)};
    u->localRotation = Normalised(Multiply(inverse, rotation));
    Behaviour& b = u->collider;
    b.Awake();
    b.OnEnable();
    pendingStarts.push_back(&b);
    return u;
  }
};

PooledSpawner::PooledSpawner(int capacity) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  std::strcpy(m.templ.name, "Grunt");
  std::strcpy(m.cloneName, "Grunt(Clone)");
  std::strcpy(m.templ.tag, "Untagged");
  m.blocks.resize(static_cast<std::size_t>(capacity));
  // Linking backwards leaves the first block at the head, so the first wave takes blocks in memory
  // order.
  for (std::size_t i = m.blocks.size(); i-- > 0;) {
    m.blocks[i].nextFree = m.freeList;
    m.freeList = &m.blocks[i];
  }
  // Three ids per unit (object, transform, collider) plus slot 0, which is never handed out. A
  // capacity of 2 makes 7 slots, and the first id taken is 1.
  const std::size_t ids = static_cast<std::size_t>(capacity) * 3 + 1;
  m.slots.resize(ids);
  for (std::size_t i = ids; i-- > 1;) m.freeSlots.push_back(static_cast<std::uint32_t>(i));
  m.parent.children.reserve(static_cast<std::size_t>(capacity));
  m.objects.reserve(static_cast<std::size_t>(capacity));
  m.pendingStarts.reserve(static_cast<std::size_t>(capacity));
  m.registry.reserve(static_cast<std::size_t>(capacity));
}

PooledSpawner::~PooledSpawner() = default;

// Affects only units placed afterwards, since Place computes the local pose once.
void PooledSpawner::SetParentPose(float x, float y, float z, float qx, float qy, float qz, float qw) {
  impl_->parent.position = {x, y, z};
  impl_->parent.rotation = {qx, qy, qz, qw};
}

void PooledSpawner::SpawnGroup(float x, float y, float z, int count) {
  Impl& m = *impl_;
  g_registry = &m.registry;
  if (count < 1) return;
  // A square formation spaced by the collider's size, centred on the start point.
  const float n = static_cast<float>(count);
  // Five units make 3 columns and 2 rows; at spacing 1.15 the columns stand at -1.15, 0 and 1.15
  // and the rows at -0.575 and 0.575 from the start point, the last row filled from its low-x end.
  const float columns = std::ceil(std::sqrt(n));
  const float rows = std::ceil(n / columns);
  const float spacingX = m.templ.collider.size.x * m.templ.localScale.x * 1.15f;
  const float spacingZ = m.templ.collider.size.z * m.templ.localScale.z * 1.15f;
  const float x0 = (columns - 1.0f) * -0.5f * spacingX;
  const float z0 = (rows - 1.0f) * -0.5f * spacingZ;
  const int columnCount = static_cast<int>(columns);
  for (int i = 0; i < count; ++i) {
    const float column = static_cast<float>(i % columnCount);
    const float row = static_cast<float>(i / columnCount);
    // When the pool runs out the group is cut short, and the units already placed stay.
    if (!m.Place(Vec3{x + x0 + spacingX * column, y, z + z0 + spacingZ * row}, Quat{0, 0, 0, 1})) return;
    ++m.deployed;
    ++m.alive;
  }
}

void PooledSpawner::Frame() {
  Impl& m = *impl_;
  for (Behaviour* b : m.pendingStarts)
    if (b->live && !b->started) b->Start();
  m.pendingStarts.clear();
}

void PooledSpawner::DespawnAll() {
  Impl& m = *impl_;
  // Blocks return in placement order, so the next wave takes the last placed first.
  for (Unit* u : m.objects) {
    m.ReleaseId(u->objectId);
    m.ReleaseId(u->transformId);
    m.ReleaseId(u->collider.id);
    u->collider.live = false;
    u->nextFree = m.freeList;
    m.freeList = u;
  }
  m.objects.clear();
  m.parent.children.clear();
  // A start left queued would point at a block that the next wave queues again.
  m.pendingStarts.clear();
  m.registry.clear();
  m.alive = 0;
}

std::size_t PooledSpawner::live() const { return impl_->objects.size(); }

}  // namespace robo::bench::floors

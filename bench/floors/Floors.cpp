#include "Floors.h"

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
  for (std::size_t i = listeners.size(); i-- > 0;) listeners[i]->OnRaise();
}

// --- bare coroutines -------------------------------------------------------------

namespace {
std::vector<std::coroutine_handle<>>* g_next = nullptr;

struct Task {
  struct promise_type {
    Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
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

Task EveryFrame(int& counter) {
  for (;;) {
    ++counter;
    co_await NextFrame{};
  }
}
}  // namespace

BareCoroutines::BareCoroutines() = default;
BareCoroutines::~BareCoroutines() {
  for (auto h : all_) h.destroy();
}

void BareCoroutines::Start(int count, std::vector<int>& counters) {
  g_next = &next_;
  for (int i = 0; i < count; ++i) {
    Task t = EveryFrame(counters[static_cast<std::size_t>(i)]);
    all_.push_back(t.handle);
    t.handle.resume();
  }
  current_.reserve(all_.size());
  next_.reserve(all_.size());
}

void BareCoroutines::Frame() {
  g_next = &next_;
  current_.swap(next_);
  next_.clear();
  for (std::coroutine_handle<> h : current_) h.resume();
}

// --- state machines ----------------------------------------------------------------

struct StateMachines::Machine {
  virtual ~Machine() = default;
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

struct Behaviour {
  virtual ~Behaviour() = default;
  virtual void Awake() = 0;
  virtual void OnEnable() = 0;
  std::uint32_t id = 0;
  bool live = false;
};

struct ColliderPart final : Behaviour {
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  bool isTrigger = false;
  int awakes = 0;
  void Awake() override { ++awakes; }
  void OnEnable() override { live = true; }
};

struct Unit {
  char name[32];
  char tag[16];
  int layer = 0;
  std::uint32_t objectId = 0, transformId = 0;
  Vec3 localPosition{0, 0, 0};
  Quat localRotation{0, 0, 0, 1};
  Vec3 localScale{1, 1, 1};
  Unit* parent = nullptr;
  ColliderPart collider;
  Unit* nextFree = nullptr;
};

struct Slot {
  void* object = nullptr;
  std::uint32_t generation = 1;
};
}  // namespace

struct PooledSpawner::Impl {
  Unit templ{};
  Unit parent{};
  std::vector<Unit> blocks;
  Unit* freeList = nullptr;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<Unit*> children;
  std::vector<Unit*> objects;
  std::vector<Behaviour*> pendingStarts;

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
};

PooledSpawner::PooledSpawner(int capacity) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  std::strcpy(m.templ.name, "Grunt");
  std::strcpy(m.templ.tag, "Untagged");
  m.blocks.resize(static_cast<std::size_t>(capacity));
  for (std::size_t i = m.blocks.size(); i-- > 0;) {
    m.blocks[i].nextFree = m.freeList;
    m.freeList = &m.blocks[i];
  }
  const std::size_t ids = static_cast<std::size_t>(capacity) * 3 + 1;
  m.slots.resize(ids);
  for (std::size_t i = ids; i-- > 1;) m.freeSlots.push_back(static_cast<std::uint32_t>(i));
  m.children.reserve(static_cast<std::size_t>(capacity));
  m.objects.reserve(static_cast<std::size_t>(capacity));
  m.pendingStarts.reserve(static_cast<std::size_t>(capacity));
}

PooledSpawner::~PooledSpawner() = default;

void PooledSpawner::Spawn(float x, float y, float z) {
  Impl& m = *impl_;
  Unit* u = m.freeList;
  if (!u) return;
  m.freeList = u->nextFree;
  const Unit& t = m.templ;
  std::memcpy(u->name, t.name, sizeof u->name);
  std::memcpy(u->tag, t.tag, sizeof u->tag);
  u->layer = t.layer;
  u->localRotation = t.localRotation;
  u->localScale = t.localScale;
  u->collider.center = t.collider.center;
  u->collider.size = t.collider.size;
  u->collider.isTrigger = t.collider.isTrigger;
  u->objectId = m.TakeId(u);
  u->transformId = m.TakeId(u);
  u->collider.id = m.TakeId(&u->collider);
  u->parent = &m.parent;
  m.children.push_back(u);
  m.objects.push_back(u);
  u->localPosition = Vec3{x - m.parent.localPosition.x, y - m.parent.localPosition.y, z - m.parent.localPosition.z};
  Behaviour& b = u->collider;
  b.Awake();
  b.OnEnable();
  m.pendingStarts.push_back(&b);
}

void PooledSpawner::DespawnAll() {
  Impl& m = *impl_;
  for (Unit* u : m.objects) {
    m.ReleaseId(u->objectId);
    m.ReleaseId(u->transformId);
    m.ReleaseId(u->collider.id);
    u->collider.live = false;
    u->nextFree = m.freeList;
    m.freeList = u;
  }
  m.objects.clear();
  m.children.clear();
  m.pendingStarts.clear();
}

std::size_t PooledSpawner::live() const { return impl_->objects.size(); }

}  // namespace robo::bench::floors

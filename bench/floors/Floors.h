#pragma once
// Hand-written floors the engine benchmarks compare against. Every type and body
// lives in Floors.cpp, another translation unit, so the compiler cannot see the
// whole hierarchy from a benchmark and turn a virtual call into an increment; the
// benchmark drives each floor with the same kind of loop as the engine's.

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace robo::bench::floors {

// --- component update: a real virtual call per object -------------------------
struct Updatable {
  virtual ~Updatable() = default;
  virtual void Update() = 0;
};
// A 16-byte object whose Update increments a counter.
std::unique_ptr<Updatable> MakeTicker();

// --- event raise: raw interface pointer calls ---------------------------------
struct Listener {
  virtual ~Listener() = default;
  virtual void OnRaise() = 0;
};
// A listener whose OnRaise increments a counter of its own, as the engine
// benchmark's listener component does.
std::unique_ptr<Listener> MakeListener();
// Calls every listener once, last first (the order the engine's events use),
// where no listener class is visible (IndirectCalls.cpp): one real indirect call
// per listener. This is the event floor.
void RaiseAllIndirect(const std::vector<Listener*>& listeners);
// The same loop defined next to the listener class: g++ guesses that class,
// compares the vtable slot and inlines the increment, so it makes no call at all
// (printed for reference only).
void RaiseAll(const std::vector<Listener*>& listeners);

// --- sequence resume -----------------------------------------------------------
// A bare C++20 coroutine resumed from a plain vector of handles: the awaiter
// pushes its handle into the next frame's list; each frame swaps the lists and
// resumes every handle. No stop, no ownership, no ordering across clocks.
class BareCoroutines {
 public:
  BareCoroutines();
  ~BareCoroutines();
  BareCoroutines(const BareCoroutines&) = delete;
  BareCoroutines& operator=(const BareCoroutines&) = delete;
  // Starts `count` routines that each increment their counter and wait a frame, forever.
  void Start(int count, std::vector<int>& counters);
  void Frame();

 private:
  std::vector<std::coroutine_handle<>> all_;
  std::vector<std::coroutine_handle<>> current_;
  std::vector<std::coroutine_handle<>> next_;
};

// Virtual Step() state machines on the heap, resumed through a two-list frame
// scheduler (the equal-work hand-written version of a sequence).
class StateMachines {
 public:
  StateMachines();
  ~StateMachines();
  void Start(int count, std::vector<int>& counters);
  void Frame();

  struct Machine;

 private:
  std::vector<std::unique_ptr<Machine>> owned_;
  std::vector<Machine*> current_;
  std::vector<Machine*> next_;
};

// --- unit spawn: a pooled block per unit ---------------------------------------
// The same logical work as a wave spawner placing a group of one-collider units
// under a parent: per group, a square formation spaced by the collider's size;
// per unit, take a block from a free list, copy the clone's name, tag, layer,
// transform and collider configuration, take three ids from a slot table, link
// the block under the parent and list it, turn the world position and rotation
// into the parent's space, call a virtual Awake and an OnEnable that registers the
// collider, queue Start, and count the unit deployed and alive. The next frame
// calls each queued Start. Every list is reserved: after warm-up nothing is
// allocated.
class PooledSpawner {
 public:
  explicit PooledSpawner(int capacity);
  ~PooledSpawner();
  PooledSpawner(const PooledSpawner&) = delete;
  PooledSpawner& operator=(const PooledSpawner&) = delete;
  // The parent's world pose (at the origin, unturned, unless set).
  void SetParentPose(float x, float y, float z, float qx, float qy, float qz, float qw);
  // Places `count` units in formation around the start point (x, y, z).
  void SpawnGroup(float x, float y, float z, int count);
  // The start pass of a frame.
  void Frame();
  // Returns every unit to the pool (their ids become stale).
  void DespawnAll();
  std::size_t live() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace robo::bench::floors

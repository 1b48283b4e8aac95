#pragma once
// Sequences: routines that the engine resumes frame by frame after their waits,
// written as C++20 coroutines returning `Sequence`.
//
//   Sequence Blink() {
//     for (;;) { light.on = !light.on; co_await blinkWait; }   // blinkWait: a member WaitForSeconds
//   }
//   handle = StartCoroutine(Blink());
//
// Contract
// - Starting a sequence runs its body at once, up to its first co_await.
// - A wait's deadline starts counting at the co_await, on the wait's clock:
//     WaitForSeconds{n}          n seconds of scaled time; does not advance while
//                                the time scale is 0
//     WaitForSecondsRealtime{n}  n seconds of real (unscaled) time
//     NextFrame{}                resumes in the next frame
//     co_await handle            resumes when that sequence ends or is stopped
//                                (at once if it already has)
//   A timed wait always lasts at least until the next frame, even with n <= 0.
// - A wait object is a small value; one kept as a member and awaited again and
//   again allocates nothing.
// - In the frame, sequences whose waits are over are resumed in the order in
//   which they began waiting.
// - Stopping is final: the body never runs again and its frame is released (at
//   once, or right after it suspends if it stopped itself while running).
// - Sequences started through a component stop when that component's object is
//   deactivated or destroyed, and when the component is destroyed. Sequences on
//   an object that survives scene loads go on across the switch.
// - A stopped or finished sequence's handle tests as not running.

#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/time/Time.h"

namespace platform {

class SequenceScheduler;
class Component;
struct SequenceState;

class Sequence {
 public:
  struct promise_type {
    SequenceState* state = nullptr;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_{};
};

// Names a started sequence; tests as not running once it has ended or was stopped.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  SequenceHandle(SequenceScheduler* scheduler, std::uint32_t slot, std::uint32_t generation)
      : scheduler_(scheduler), slot_(slot), generation_(generation) {}
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  bool operator==(const SequenceHandle& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }

  // co_await handle: wait until that sequence has ended.
  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}

  std::uint32_t slot() const { return slot_; }
  std::uint32_t generation() const { return generation_; }

 private:
  SequenceScheduler* scheduler_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

struct WaitForSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct SequenceState {
  Sequence::Handle handle{};
  SequenceScheduler* scheduler = nullptr;
  Ref<Component> owner;
  bool hasOwner = false;
  bool running = false;        // inside resume
  bool stopRequested = false;  // stopped while running
  bool active = false;         // slot in use
  std::uint32_t slot = 0;
  std::uint32_t generation = 1;
  std::vector<std::uint32_t> waiters;  // slots (with their generation below) waiting on this one
  std::vector<std::uint32_t> waiterGenerations;
};

// Owned by the world. Not for direct use by game code: components start
// sequences through Component::StartCoroutine.
class SequenceScheduler {
 public:
  explicit SequenceScheduler(const class Time& time) : time_(time) {}
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  // Takes the sequence, runs it up to its first wait, returns its handle (which may
  // already test as not running if the body finished without waiting).
  SequenceHandle Start(Sequence sequence, Component* owner = nullptr);
  void Stop(const SequenceHandle& handle);
  void StopAllOwnedBy(const Component* owner);
  void StopAll();
  bool IsRunning(std::uint32_t slot, std::uint32_t generation) const;

  // Frame loop.
  void BeginFrame(std::int64_t frame);
  void ResumeDue();

  std::size_t RunningCount() const { return running_; }

  // Used by the awaiters.
  void WaitScaled(SequenceState& s, float seconds);
  void WaitReal(SequenceState& s, float seconds);
  void WaitFrame(SequenceState& s);
  void WaitFor(SequenceState& s, std::uint32_t slot, std::uint32_t generation);

 private:
  struct Timed {
    Micros deadline;
    std::uint64_t order;
    std::int64_t frame;
    std::uint32_t slot;
    std::uint32_t generation;
  };
  struct Due {
    std::uint64_t order;
    std::uint32_t slot;
    std::uint32_t generation;
  };
  struct Later {
    bool operator()(const Timed& a, const Timed& b) const {
      return a.deadline != b.deadline ? a.deadline > b.deadline : a.order > b.order;
    }
  };

  SequenceState& Allocate();
  void Resume(SequenceState& s);
  void Finish(SequenceState& s);
  void PopDue(std::vector<Timed>& heap, Micros now);
  SequenceState* Find(std::uint32_t slot, std::uint32_t generation);

  const class Time& time_;
  std::vector<std::unique_ptr<SequenceState>> states_;
  std::vector<std::uint32_t> free_;
  std::vector<Timed> scaled_;
  std::vector<Timed> real_;
  std::vector<Due> nextFrame_;
  std::vector<Due> thisFrame_;
  std::vector<Due> due_;
  std::vector<Timed> deferred_;
  std::uint64_t order_ = 0;
  std::int64_t frame_ = 0;
  std::size_t running_ = 0;
};

}  // namespace platform

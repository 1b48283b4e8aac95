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
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/time/Time.h"

namespace platform {

class SequenceScheduler;
class Component;

class Sequence {
 public:
  // What the resume path needs lives in the coroutine frame (one heap block per
  // sequence, kept small); the rest is in the scheduler's slot table. Fields are
  // the scheduler's.
  struct promise_type {
    SequenceScheduler* scheduler = nullptr;
    // Its place in the frame list it was last put in, or kRunning while inside a
    // resume, or kWaiting while waiting for time or another sequence.
    static constexpr std::uint32_t kRunning = 0xffffffffu;
    static constexpr std::uint32_t kWaiting = 0xfffffffeu;
    std::uint32_t queueIndex = kWaiting;
    std::uint32_t slot = 0;         // in the slot table
    bool stopRequested = false;     // stopped while running: ends at its next wait
    bool running() const { return queueIndex == kRunning; }

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Ends the sequence's bookkeeping and releases the frame.
    struct FinalAwaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h) const noexcept;
      void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    // Frames come from the engine's pool (Object.h).
    static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { pool::Release(p, bytes); }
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
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Owned by the world. Not for direct use by game code: components start
// sequences through Component::StartCoroutine.
//
// Cost: resuming a sequence after NextFrame is a walk over a list of frames with
// no lookup, and the wait itself is inline in the sequence's body (no call; the
// list's growing and a stop found at the wait are out of line); a stop leaves a
// hole in that list; timed waits sit in a heap per clock and cost nothing until
// due; stopping a component's sequences visits only its own.
class SequenceScheduler {
 public:
  using Promise = Sequence::promise_type;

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
  bool IsRunning(std::uint32_t slot, std::uint32_t generation) const {
    return slot < slots_.size() && slots_[slot].promise && slots_[slot].generation == generation;
  }

  // Frame loop.
  void BeginFrame(std::int64_t frame);
  void ResumeDue();

  std::size_t RunningCount() const { return running_; }

  // Used by the awaiters, inside the suspending sequence.
  void WaitScaled(Promise& p, float seconds);
  void WaitReal(Promise& p, float seconds);
  void WaitFrame(Promise& p) noexcept {
    if (next_.full()) [[unlikely]]
      return WaitFrameGrowing(p);
    p.queueIndex = next_.size();
    next_.PushUnchecked(&p);
  }
  void WaitFor(Promise& p, std::uint32_t slot, std::uint32_t generation);
  // Ends a sequence from inside it (it finished, or was stopped while running).
  void FinishFromInside(Promise& p) noexcept { Finish(p); }
  // The same, for an awaiter that found a stop requested: kept out of the resume path.
  [[gnu::cold, gnu::noinline]] void FinishAtWait(Promise& p) noexcept;
  // WaitFrame when the next frame's list is full: kept out of the resume path.
  [[gnu::noinline]] void WaitFrameGrowing(Promise& p) noexcept;

 private:
  // A list of frames waiting for their turn, in the order they began; holes are
  // stopped sequences. Grows geometrically and keeps its memory when cleared, so
  // a steady frame allocates nothing; the growing is out of the resume path.
  class FrameList {
   public:
    FrameList() = default;
    FrameList(const FrameList&) = delete;
    FrameList& operator=(const FrameList&) = delete;
    std::uint32_t size() const { return static_cast<std::uint32_t>(end_ - data_); }
    bool empty() const { return end_ == data_; }
    Promise*& operator[](std::uint32_t i) { return data_[i]; }
    Promise* operator[](std::uint32_t i) const { return data_[i]; }
    Promise** begin() { return data_; }
    Promise** end() { return end_; }
    bool full() const { return end_ == capacity_; }
    void PushUnchecked(Promise* p) noexcept { *end_++ = p; }
    void push_back(Promise* p) noexcept {
      if (full()) [[unlikely]]
        Grow();
      PushUnchecked(p);
    }
    void clear() { end_ = data_; }
    void swap(FrameList& o) noexcept {
      std::swap(data_, o.data_);
      std::swap(end_, o.end_);
      std::swap(capacity_, o.capacity_);
    }
    ~FrameList() { delete[] data_; }

   private:
    [[gnu::noinline]] void Grow() noexcept;
    Promise** data_ = nullptr;
    Promise** end_ = nullptr;
    Promise** capacity_ = nullptr;
  };

  struct Slot {
    Promise* promise = nullptr;
    std::uint32_t generation = 1;
    // The owner's sequences, a list through the slots (0 ends it).
    std::uint32_t ownerPrev = 0;
    std::uint32_t ownerNext = 0;
    Component* owner = nullptr;
    ObjectId ownerId{};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> waiters;  // (slot, generation) awaiting this one
  };
  // A timed wait knows where the frame waits stood when it began: frame waits of
  // its epoch below `index` began before it, the others after.
  struct Timed {
    Micros deadline;
    std::uint64_t order;  // among timed waits
    std::int64_t frame;
    std::uint32_t slot;
    std::uint32_t generation;
    std::uint32_t epoch;
    std::uint32_t index;
  };
  struct Due {
    std::uint64_t order;
    std::uint32_t slot;
    std::uint32_t generation;
    std::uint32_t epoch;
    std::uint32_t index;
  };
  struct Later {
    bool operator()(const Timed& a, const Timed& b) const {
      return a.deadline != b.deadline ? a.deadline > b.deadline : a.order > b.order;
    }
  };

  Promise* Find(std::uint32_t slot, std::uint32_t generation) const {
    return IsRunning(slot, generation) ? slots_[slot].promise : nullptr;
  }
  static void Resume(Promise& p) {
    p.queueIndex = Promise::kRunning;
    Sequence::Handle::from_promise(p).resume();
  }
  void Finish(Promise& p) noexcept;
  void Unqueue(Promise& p);
  void PopDue(std::vector<Timed>& heap, Micros now);

  const class Time& time_;
  std::vector<Slot> slots_{Slot{}};  // slot 0 is never used
  std::vector<std::uint32_t> free_;
  std::vector<Timed> scaled_;
  std::vector<Timed> real_;
  // Frame waits in the order they began; holes are stopped sequences.
  FrameList next_;     // resumed in the next frame
  FrameList current_;  // resumed in this frame
  std::uint32_t epoch_ = 1;        // counts frame lists: next_'s; current_'s is epoch_ - 1
  std::vector<Due> due_;
  std::vector<Timed> deferred_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stopScratch_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> waiterScratch_;
  std::uint64_t order_ = 0;
  std::int64_t frame_ = 0;
  std::size_t running_ = 0;
};

inline void Sequence::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) const noexcept {
  promise_type& p = h.promise();
  p.queueIndex = kWaiting;
  // Releases the frame (this awaiter included): nothing here may be touched after.
  p.scheduler->FinishFromInside(p);
}

inline void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
  Sequence::promise_type& p = h.promise();
  if (p.stopRequested) [[unlikely]] {
    p.scheduler->FinishAtWait(p);
    return;
  }
  p.scheduler->WaitFrame(p);
}

}  // namespace platform

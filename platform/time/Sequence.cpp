#include "platform/time/Sequence.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"

namespace platform {

void Sequence::promise_type::unhandled_exception() noexcept { std::terminate(); }

bool SequenceHandle::IsRunning() const { return scheduler_ && scheduler_->IsRunning(slot_, generation_); }

void SequenceHandle::await_suspend(Sequence::Handle h) const {
  scheduler_->WaitFor(*h.promise().state, slot_, generation_);
}

void WaitForSeconds::await_suspend(Sequence::Handle h) const {
  SequenceState& s = *h.promise().state;
  s.scheduler->WaitScaled(s, seconds);
}

void WaitForSecondsRealtime::await_suspend(Sequence::Handle h) const {
  SequenceState& s = *h.promise().state;
  s.scheduler->WaitReal(s, seconds);
}

void NextFrame::await_suspend(Sequence::Handle h) const {
  SequenceState& s = *h.promise().state;
  s.scheduler->WaitFrame(s);
}

SequenceScheduler::~SequenceScheduler() { StopAll(); }

SequenceState& SequenceScheduler::Allocate() {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(states_.size());
    states_.push_back(std::make_unique<SequenceState>());
    states_.back()->slot = slot;
  }
  SequenceState& s = *states_[slot];
  s.scheduler = this;
  s.active = true;
  s.running = false;
  s.stopRequested = false;
  s.hasOwner = false;
  s.owner = nullptr;
  s.waiters.clear();
  s.waiterGenerations.clear();
  return s;
}

SequenceState* SequenceScheduler::Find(std::uint32_t slot, std::uint32_t generation) {
  if (slot >= states_.size()) return nullptr;
  SequenceState& s = *states_[slot];
  return s.active && s.generation == generation ? &s : nullptr;
}

bool SequenceScheduler::IsRunning(std::uint32_t slot, std::uint32_t generation) const {
  if (slot >= states_.size()) return false;
  const SequenceState& s = *states_[slot];
  return s.active && s.generation == generation;
}

SequenceHandle SequenceScheduler::Start(Sequence sequence, Component* owner) {
  if (!sequence) return {};
  SequenceState& s = Allocate();
  s.handle = sequence.Release();
  s.handle.promise().state = &s;
  if (owner) {
    s.owner = owner;
    s.hasOwner = true;
    ++owner->ownedSequences_;
  }
  ++running_;
  SequenceHandle handle(this, s.slot, s.generation);
  Resume(s);
  return handle;
}

void SequenceScheduler::Resume(SequenceState& s) {
  s.running = true;
  s.handle.resume();
  s.running = false;
  if (s.handle.done() || s.stopRequested) Finish(s);
}

void SequenceScheduler::Finish(SequenceState& s) {
  Sequence::Handle h = s.handle;
  s.handle = {};
  s.active = false;
  ++s.generation;
  --running_;
  if (s.hasOwner) {
    if (Component* c = s.owner.get()) --c->ownedSequences_;
  }
  s.owner = nullptr;
  s.hasOwner = false;
  std::vector<std::uint32_t> waiters;
  std::vector<std::uint32_t> generations;
  waiters.swap(s.waiters);
  generations.swap(s.waiterGenerations);
  free_.push_back(s.slot);
  if (h) h.destroy();
  for (std::size_t i = 0; i < waiters.size(); ++i) {
    if (SequenceState* w = Find(waiters[i], generations[i])) {
      if (!w->running) Resume(*w);
    }
  }
}

void SequenceScheduler::Stop(const SequenceHandle& handle) {
  SequenceState* s = Find(handle.slot(), handle.generation());
  if (!s) return;
  if (s->running) {
    s->stopRequested = true;
    return;
  }
  Finish(*s);
}

void SequenceScheduler::StopAllOwnedBy(const Component* owner) {
  if (!owner || owner->ownedSequences_ == 0) return;
  ObjectId id = owner->id();
  for (std::size_t i = 0; i < states_.size() && owner->ownedSequences_ > 0; ++i) {
    SequenceState& s = *states_[i];
    if (!s.active || !s.hasOwner || !(s.owner.rawId() == id)) continue;
    if (s.running) {
      s.stopRequested = true;
      continue;
    }
    Finish(s);
  }
}

void SequenceScheduler::StopAll() {
  for (auto& p : states_) {
    SequenceState& s = *p;
    if (!s.active) continue;
    Sequence::Handle h = s.handle;
    s.handle = {};
    s.active = false;
    ++s.generation;
    s.owner = nullptr;
    s.waiters.clear();
    s.waiterGenerations.clear();
    free_.push_back(s.slot);
    if (h) h.destroy();
  }
  running_ = 0;
  scaled_.clear();
  real_.clear();
  nextFrame_.clear();
  thisFrame_.clear();
}

void SequenceScheduler::WaitScaled(SequenceState& s, float seconds) {
  if (s.stopRequested) return;
  scaled_.push_back(Timed{time_.scaledNow() + SecondsToMicros(seconds), order_++, frame_, s.slot, s.generation});
  std::push_heap(scaled_.begin(), scaled_.end(), Later{});
}

void SequenceScheduler::WaitReal(SequenceState& s, float seconds) {
  if (s.stopRequested) return;
  real_.push_back(Timed{time_.realNow() + SecondsToMicros(seconds), order_++, frame_, s.slot, s.generation});
  std::push_heap(real_.begin(), real_.end(), Later{});
}

void SequenceScheduler::WaitFrame(SequenceState& s) {
  if (s.stopRequested) return;
  nextFrame_.push_back(Due{order_++, s.slot, s.generation});
}

void SequenceScheduler::WaitFor(SequenceState& s, std::uint32_t slot, std::uint32_t generation) {
  if (s.stopRequested) return;
  SequenceState* target = Find(slot, generation);
  if (!target) return;
  target->waiters.push_back(s.slot);
  target->waiterGenerations.push_back(s.generation);
}

void SequenceScheduler::BeginFrame(std::int64_t frame) {
  frame_ = frame;
  if (thisFrame_.empty()) {
    thisFrame_.swap(nextFrame_);
  } else {
    thisFrame_.insert(thisFrame_.end(), nextFrame_.begin(), nextFrame_.end());
    nextFrame_.clear();
  }
}

void SequenceScheduler::PopDue(std::vector<Timed>& heap, Micros now) {
  while (!heap.empty() && heap.front().deadline <= now) {
    std::pop_heap(heap.begin(), heap.end(), Later{});
    Timed t = heap.back();
    heap.pop_back();
    if (!IsRunning(t.slot, t.generation)) continue;
    if (t.frame >= frame_) {
      deferred_.push_back(t);  // began waiting this frame: at least one frame passes
    } else {
      due_.push_back(Due{t.order, t.slot, t.generation});
    }
  }
  for (const Timed& t : deferred_) {
    heap.push_back(t);
    std::push_heap(heap.begin(), heap.end(), Later{});
  }
  deferred_.clear();
}

void SequenceScheduler::ResumeDue() {
  due_.clear();
  due_.insert(due_.end(), thisFrame_.begin(), thisFrame_.end());
  thisFrame_.clear();
  PopDue(real_, time_.realNow());
  PopDue(scaled_, time_.scaledNow());
  auto byOrder = [](const Due& a, const Due& b) { return a.order < b.order; };
  if (due_.size() > 1 && !std::is_sorted(due_.begin(), due_.end(), byOrder)) std::sort(due_.begin(), due_.end(), byOrder);
  // Index loop: a resumed sequence may start others, which never join this list.
  for (std::size_t i = 0; i < due_.size(); ++i) {
    if (SequenceState* s = Find(due_[i].slot, due_[i].generation)) {
      if (!s->running) Resume(*s);
    }
  }
  due_.clear();
}

}  // namespace platform

/*
 * Parks suspended coroutines until their frame, deadline or awaited sequence comes, then resumes
 * them. A wait records its promise in next_, in the heap of its clock, or among another slot's
 * waiters. BeginFrame must come first in a frame, to turn next_ into current_; ResumeDue then
 * merges the due timed waits into that list. Resumed bodies can start and stop sequences from
 * inside these methods, so entries kept across a resume are slot and generation pairs, looked up
 * again before use.
 */
#include "platform/time/Sequence.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"

namespace platform {

void Sequence::promise_type::unhandled_exception() noexcept { std::terminate(); }

// A default handle has no scheduler and tests as not running.
bool SequenceHandle::IsRunning() const { return scheduler_ && scheduler_->IsRunning(slot_, generation_); }

void SequenceHandle::await_suspend(Sequence::Handle h) const {
  Sequence::promise_type& p = h.promise();
  p.queueIndex = Sequence::promise_type::kWaiting;
  // A stop asked for while the body ran takes effect here. Finish destroys the coroutine frame,
  // which may hold this awaiter too, so nothing may be touched before returning.
  if (p.stopRequested) {
    p.scheduler->FinishFromInside(p);
    return;
  }
  scheduler_->WaitFor(p, slot_, generation_);
}

void WaitForSeconds::await_suspend(Sequence::Handle h) const {
  Sequence::promise_type& p = h.promise();
  p.queueIndex = Sequence::promise_type::kWaiting;
  if (p.stopRequested) {
    p.scheduler->FinishFromInside(p);
    return;
  }
  p.scheduler->WaitScaled(p, seconds);
}

void WaitForSecondsRealtime::await_suspend(Sequence::Handle h) const {
  Sequence::promise_type& p = h.promise();
  p.queueIndex = Sequence::promise_type::kWaiting;
  if (p.stopRequested) {
    p.scheduler->FinishFromInside(p);
    return;
  }
  p.scheduler->WaitReal(p, seconds);
}

SequenceScheduler::~SequenceScheduler() { StopAll(); }

void SequenceScheduler::FrameList::Grow() noexcept {
  const std::size_t size = static_cast<std::size_t>(end_ - data_);
  // The first block holds 64 entries and each later one doubles: 64, 128, 256. Being noexcept, a
  // failed allocation ends the program.
  const std::size_t capacity = data_ ? static_cast<std::size_t>(capacity_ - data_) * 2 : 64;
  Promise** data = new Promise*[capacity];
  std::copy(data_, end_, data);
  delete[] data_;
  data_ = data;
  end_ = data + size;
  capacity_ = data + capacity;
}

void SequenceScheduler::WaitFrameGrowing(Promise& p) noexcept {
  // The index is taken before the push, so it names the place p is about to fill.
  p.queueIndex = next_.size();
  next_.push_back(&p);
}

void SequenceScheduler::FinishAtWait(Promise& p) noexcept {
  p.queueIndex = Promise::kWaiting;
  Finish(p);
}

SequenceHandle SequenceScheduler::Start(Sequence sequence, Component* owner) {
  if (!sequence) return {};
  // Release takes the frame away from the parameter, whose destructor would otherwise destroy it
  // on return.
  Sequence::Handle h = sequence.Release();
  Promise& p = h.promise();
  std::uint32_t slot;
  if (!free_.empty()) {
    // A reused slot keeps the generation Finish or StopAll raised, so handles to its former
    // sequence don't match the new one.
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(Slot{});
  }
  Slot& entry = slots_[slot];
  entry.promise = &p;
  entry.waiters.clear();
  entry.owner = nullptr;
  entry.ownerPrev = entry.ownerNext = 0;
  p.scheduler = this;
  p.slot = slot;
  p.queueIndex = Promise::kWaiting;
  if (owner) {
    entry.owner = owner;
    entry.ownerId = owner->id();
    // New sequences go to the head of the owner's list. Index 0 can mean "none" because slot 0 is
    // never handed out.
    entry.ownerNext = owner->ownedHead_;
    if (owner->ownedHead_) slots_[owner->ownedHead_].ownerPrev = slot;
    owner->ownedHead_ = slot;
    ++owner->ownedSequences_;
  }
  ++running_;
  // Built before the body runs: Resume may finish p and free its frame, or start sequences that
  // reallocate slots_, leaving p and entry dangling.
  SequenceHandle handle(this, slot, entry.generation);
  Resume(p);
  return handle;
}

// A sequence is in at most one frame list awaiting its turn, at its queueIndex.
// Clearing its entry in the other list too is harmless: an entry there is one
// already resumed.
void SequenceScheduler::Unqueue(Promise& p) {
  // kRunning and kWaiting lie beyond any real list size, so a sequence outside the lists clears
  // nothing. The pointer comparison is needed because the index doesn't tell which list it belongs
  // to.
  const std::uint32_t i = p.queueIndex;
  if (i < next_.size() && next_[i] == &p) next_[i] = nullptr;
  if (i < current_.size() && current_[i] == &p) current_[i] = nullptr;
}

void SequenceScheduler::Finish(Promise& p) noexcept {
  Unqueue(p);
  const std::uint32_t index = p.slot;
  Slot& slot = slots_[index];
  slot.promise = nullptr;
  // From here the old handles test as not running, so waiters and destructors run below already
  // see the sequence as ended.
  ++slot.generation;
  free_.push_back(index);
  --running_;
  if (slot.owner) {
    // The owner may be gone before its sequences, so its fields are touched only if its id is
    // still registered. The neighbours' links live in slots_ and are mended either way.
    const bool ownerAlive = ObjectRegistry::IsAlive(slot.ownerId);
    if (slot.ownerPrev)
      slots_[slot.ownerPrev].ownerNext = slot.ownerNext;
    else if (ownerAlive && slot.owner->ownedHead_ == index)
      slot.owner->ownedHead_ = slot.ownerNext;
    if (slot.ownerNext) slots_[slot.ownerNext].ownerPrev = slot.ownerPrev;
    if (ownerAlive) --slot.owner->ownedSequences_;
    slot.owner = nullptr;
    slot.ownerPrev = slot.ownerNext = 0;
  }
  // The waiters are resumed after the frame is released; the list is kept on a
  // stack that nested finishes share.
  const std::size_t begin = waiterScratch_.size();
  waiterScratch_.insert(waiterScratch_.end(), slot.waiters.begin(), slot.waiters.end());
  slot.waiters.clear();
  Sequence::Handle::from_promise(p).destroy();
  // Indexed, with each pair copied out, because a resumed waiter can cause a nested Finish that
  // appends here and reallocates. That call trims back to its own begin, leaving these entries in
  // place. Find skips waiters stopped meanwhile.
  for (std::size_t i = begin; i < waiterScratch_.size(); ++i) {
    auto [s, g] = waiterScratch_[i];
    if (Promise* w = Find(s, g)) {
      if (!w->running()) Resume(*w);
    }
  }
  waiterScratch_.resize(begin);
}

void SequenceScheduler::Stop(const SequenceHandle& handle) {
  Promise* p = Find(handle.slot(), handle.generation());
  if (!p) return;
  // A coroutine can be destroyed only while suspended. Running also covers one further up the call
  // stack that has started or resumed another, so it is just flagged.
  if (p->running()) {
    p->stopRequested = true;
    return;
  }
  Finish(*p);
}

void SequenceScheduler::StopAllOwnedBy(const Component* owner) {
  if (!owner || owner->ownedSequences_ == 0) return;
  // In slot order, as a scan of the table would meet them; the list is kept on a
  // stack that nested calls share.
  const std::size_t begin = stopScratch_.size();
  // The list is copied before anything stops, since Finish relinks it and may resume waiters that
  // start new sequences on this owner. Those are not in the copy and keep running.
  for (std::uint32_t i = owner->ownedHead_; i != 0; i = slots_[i].ownerNext)
    stopScratch_.emplace_back(i, slots_[i].generation);
  if (stopScratch_.size() - begin > 1) std::sort(stopScratch_.begin() + static_cast<std::ptrdiff_t>(begin), stopScratch_.end());
  for (std::size_t i = begin; i < stopScratch_.size(); ++i) {
    auto [s, g] = stopScratch_[i];
    Promise* p = Find(s, g);
    if (!p || slots_[s].owner != owner) continue;
    if (p->running()) {
      p->stopRequested = true;
      continue;
    }
    Finish(*p);
  }
  stopScratch_.resize(begin);
}

void SequenceScheduler::StopAll() {
  for (std::uint32_t i = 1; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    Promise* p = slot.promise;
    if (!p) continue;
    // Waiters are dropped rather than resumed, as they are being stopped too; hence the direct
    // teardown instead of Finish.
    slot.promise = nullptr;
    ++slot.generation;
    free_.push_back(i);
    if (slot.owner && ObjectRegistry::IsAlive(slot.ownerId)) {
      slot.owner->ownedHead_ = 0;
      slot.owner->ownedSequences_ = 0;
    }
    slot.owner = nullptr;
    slot.ownerPrev = slot.ownerNext = 0;
    slot.waiters.clear();
    Sequence::Handle::from_promise(*p).destroy();
  }
  running_ = 0;
  scaled_.clear();
  real_.clear();
  next_.clear();
  current_.clear();
  ++epoch_;
}

void SequenceScheduler::WaitScaled(Promise& p, float seconds) {
  // The epoch and next_.size() mark where this wait falls among the frame waits. With three
  // already in next_, index is 3: places 0 to 2 began earlier, 3 onwards later.
  scaled_.push_back(Timed{time_.scaledNow() + SecondsToMicros(seconds), order_++, frame_, p.slot,
                          slots_[p.slot].generation, epoch_,
                          next_.size()});
  std::push_heap(scaled_.begin(), scaled_.end(), Later{});
}

void SequenceScheduler::WaitReal(Promise& p, float seconds) {
  real_.push_back(Timed{time_.realNow() + SecondsToMicros(seconds), order_++, frame_, p.slot,
                        slots_[p.slot].generation, epoch_,
                        next_.size()});
  std::push_heap(real_.begin(), real_.end(), Later{});
}

void SequenceScheduler::WaitFor(Promise& p, std::uint32_t slot, std::uint32_t generation) {
  if (!Find(slot, generation)) return;
  // Kept as slot and generation, not as a pointer, so a waiter stopped in the meantime simply
  // fails the lookup in Finish.
  slots_[slot].waiters.emplace_back(p.slot, slots_[p.slot].generation);
}

void SequenceScheduler::BeginFrame(std::int64_t frame) {
  frame_ = frame;
  // What was the next frame's list becomes this frame's, places kept.
  if (current_.empty()) {
    current_.swap(next_);
  } else {
    // A frame whose list was not resumed (no ResumeDue): the two lists join, and
    // the timed waits' places are moved to the joined list.
    const std::uint32_t shift = current_.size();
    // With four entries left in current_, place 1 of next_ becomes 5, and queueIndex must follow
    // or Unqueue would miss it.
    for (Promise* p : next_) {
      if (p) p->queueIndex += shift;
      current_.push_back(p);
    }
    next_.clear();
    for (auto* heap : {&scaled_, &real_})
      for (Timed& t : *heap) {
        // Waits tagged with current_'s epoch keep their index, since those entries don't move, and
        // only take the joined list's epoch. Older waits precede both lists and need no change.
        if (t.epoch + 1 == epoch_)
          t.epoch = epoch_;
        else if (t.epoch == epoch_)
          t.index += shift;
      }
  }
  if (++epoch_ == 0) epoch_ = 1;
}

void SequenceScheduler::PopDue(std::vector<Timed>& heap, Micros now) {
  while (!heap.empty() && heap.front().deadline <= now) {
    std::pop_heap(heap.begin(), heap.end(), Later{});
    Timed t = heap.back();
    heap.pop_back();
    // Stopping leaves the heap entry behind; it is dropped here once its deadline passes.
    if (!IsRunning(t.slot, t.generation)) continue;
    if (t.frame >= frame_) {
      deferred_.push_back(t);  // began waiting this frame: at least one frame passes
    } else {
      due_.push_back(Due{t.order, t.slot, t.generation, t.epoch, t.index});
    }
  }
  // Put back only after the loop, which would otherwise pop the same expired entries again without
  // end.
  for (const Timed& t : deferred_) {
    heap.push_back(t);
    std::push_heap(heap.begin(), heap.end(), Later{});
  }
  deferred_.clear();
}

void SequenceScheduler::ResumeDue() {
  due_.clear();
  // Both heaps are emptied of due waits before any body runs, so the two clocks can be merged by
  // their shared order_.
  PopDue(real_, time_.realNow());
  PopDue(scaled_, time_.scaledNow());
  // Index loops: a resumed sequence may start others, which never join these
  // lists (they wait for the next frame, or for their own deadline).
  if (due_.empty()) {
    for (std::uint32_t i = 0; i < current_.size(); ++i)
      if (Promise* p = current_[i]) Resume(*p);
  } else {
    // Frame waits are in the order they began; merge the timed ones in by where
    // the frame waits stood when each began.
    if (due_.size() > 1)
      std::sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return a.order < b.order; });
    const std::uint32_t frameEpoch = epoch_ - 1;
    // For a timed wait of this list with index 2, places 0 and 1 go first, then the timed wait,
    // then place 2. One from an older epoch goes ahead of all the frame waits left.
    auto frameFirst = [&](std::uint32_t i, const Due& d) { return d.epoch == frameEpoch && i < d.index; };
    std::uint32_t i = 0;
    std::size_t j = 0;
    for (;;) {
      while (i < current_.size() && !current_[i]) ++i;
      Promise* f = i < current_.size() ? current_[i] : nullptr;
      if (f && (j >= due_.size() || frameFirst(i, due_[j]))) {
        ++i;
        Resume(*f);
      } else if (j < due_.size()) {
        const Due d = due_[j++];
        // A sequence resumed earlier in this loop may have stopped this one, so it is looked up
        // again.
        if (Promise* p = Find(d.slot, d.generation)) {
          if (!p->running()) Resume(*p);
        }
      } else {
        break;
      }
    }
    due_.clear();
  }
  // Emptying the list lets the next BeginFrame take the plain swap, which also hands this memory
  // to next_ for reuse.
  current_.clear();
}

}  // namespace platform

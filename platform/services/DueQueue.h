#pragma once
// The outgoing events of a simulated service: each one due at a moment of real
// (unscaled) time, delivered in order of due time, ties in the order they were
// pushed. A delivery pass hands out only the events pushed before it began: one
// pushed while delivering (a reply to a reply) waits for the next pass, even
// when it is already due.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/time/Time.h"

namespace platform {

template <class Event>
class DueQueue {
 public:
  void Push(Micros due, Event event) { entries_.push_back(Entry{due, nextOrder_++, std::move(event)}); }

  // Hands each event due by `now()` to `deliver(Event&)`, earliest first, after
  // taking it out of the queue. `now()` is read again before each pick; `deliver`
  // may push new events.
  template <class Now, class Deliver>
  void DeliverDue(Now&& now, Deliver&& deliver) {
    const std::uint64_t limit = nextOrder_;
    for (;;) {
      const Micros at = now();
      std::size_t best = entries_.size();
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.order >= limit || e.due > at) continue;
        if (best == entries_.size() || e.due < entries_[best].due ||
            (e.due == entries_[best].due && e.order < entries_[best].order))
          best = i;
      }
      if (best == entries_.size()) return;
      Event event = std::move(entries_[best].event);
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(best));
      deliver(event);
    }
  }

  // Events not yet delivered.
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Micros due = 0;
    std::uint64_t order = 0;
    Event event;
  };
  std::vector<Entry> entries_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace platform

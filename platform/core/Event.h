#pragma once
// Events: ordered lists of handlers, each a method bound to an engine object
// (a component, usually), raised on the main loop.
//
//   platform::Event<> completed;
//   completed.Add<&CoinPanel::AdCoinReward>(panel);
//   completed.Remove<&CoinPanel::AdCoinReward>(panel);
//   completed.Raise();
//
// Contract
// - Handlers are called in the order they were added. Adding the same handler
//   (same object, same method) twice lists it twice and calls it twice; Remove
//   takes out its last occurrence and reports whether there was one.
// - During a Raise, a handler removed before its turn (by itself or by another
//   handler) is not called, every other listed handler is called exactly once, and
//   a handler added during the Raise is first called by the next one. A Raise from
//   inside a handler runs over the list as it is at that moment, by the same rule.
// - A handler whose object has been destroyed is skipped and dropped.
// - Raising copies nothing and allocates nothing. While no engine object has been
//   destroyed since the list was last found alive, a raise calls its handlers
//   without a liveness test per handler.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

namespace detail {
template <class M>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
  using type = C;
};
}  // namespace detail

template <class... Args>
class Event {
 public:
  template <auto Method>
  void Add(typename detail::MemberClass<decltype(Method)>::type& target) {
    using C = typename detail::MemberClass<decltype(Method)>::type;
    Object& object = static_cast<Object&>(target);
    if (!object.IsAlive()) checkedAt_ = kNeverChecked;
    entries_.push_back(Entry{&object, &Run<C, Method>, object.id()});
  }

  template <auto Method>
  bool Remove(typename detail::MemberClass<decltype(Method)>::type& target) {
    using C = typename detail::MemberClass<decltype(Method)>::type;
    const ObjectId id = static_cast<Object&>(target).id();
    for (std::size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      if (e.run != &Run<C, Method> || !(e.id == id)) continue;
      Drop(i);
      return true;
    }
    return false;
  }

  void Raise(Args... args) {
    const std::size_t count = entries_.size();
    if (count == 0) return;
    ++depth_;
    const std::uint64_t start = ObjectRegistry::Destructions();
    std::size_t i = 0;
    // Entries only grow during a raise, so the index stays valid; the entry
    // itself may move when a handler adds, so nothing is kept across the call.
    if (checkedAt_ == start) {
      // Every listed object was alive when nothing had been destroyed yet. A run
      // calls the consecutive handlers of one method and stops at the first
      // destruction.
      while (i < count && ObjectRegistry::Destructions() == start) i = entries_[i].run(*this, i, count, start, args...);
    }
    for (; i < count; ++i) {
      if (entries_[i].run == &Skip) continue;
      if (!ObjectRegistry::IsAlive(entries_[i].id)) {
        Drop(i);
        continue;
      }
      entries_[i].run(*this, i, i + 1, start, args...);
    }
    // Handlers added during the raise were alive when added; with no destruction
    // since the start, the whole list is known alive.
    if (ObjectRegistry::Destructions() == start) checkedAt_ = start;
    if (--depth_ == 0) Compact();
  }

  // Handlers listed and not removed (destroyed objects included until the next raise).
  std::size_t Count() const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
      if (e.run != &Skip) ++n;
    return n;
  }
  bool empty() const { return Count() == 0; }

  void Clear() {
    if (depth_ == 0) {
      entries_.clear();
      return;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) Drop(i);
  }

 private:
  // Calls the handler at `i` and the ones after it, below `end`, while they are
  // bound to the same method and no object has been destroyed since `start`;
  // returns the index after the last one called. A removed entry's run is Skip.
  using RunFn = std::size_t (*)(Event&, std::size_t i, std::size_t end, std::uint64_t start, Args&...);
  struct Entry {
    Object* target;
    RunFn run;
    ObjectId id;
  };
  static constexpr std::uint64_t kNeverChecked = ~std::uint64_t{0};

  template <class C, auto Method>
  static std::size_t Run(Event& event, std::size_t i, std::size_t end, std::uint64_t start, Args&... args) {
    do {
      C& target = static_cast<C&>(*event.entries_[i].target);
      // Each handler gets its own copy of the arguments, as a call through a
      // pointer would.
      [&target](Args... a) { (target.*Method)(a...); }(args...);
      ++i;
    } while (i < end && event.entries_[i].run == &Run<C, Method> && ObjectRegistry::Destructions() == start);
    return i;
  }
  static std::size_t Skip(Event&, std::size_t i, std::size_t, std::uint64_t, Args&...) { return i + 1; }

  void Drop(std::size_t i) {
    if (depth_ == 0) {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      entries_[i].run = &Skip;
      dirty_ = true;
    }
  }

  void Compact() {
    if (!dirty_) return;
    dirty_ = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].run != &Skip) entries_[out++] = entries_[i];
    entries_.resize(out);
  }

  std::vector<Entry> entries_;
  std::uint64_t checkedAt_ = kNeverChecked;  // ObjectRegistry::Destructions() when all were alive
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace platform

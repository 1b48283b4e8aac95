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
// - Raising copies nothing and allocates nothing.

#include <cstddef>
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
    entries_.push_back(Entry{Ref<Object>(static_cast<Object&>(target)), &Thunk<C, Method>, false});
  }

  template <auto Method>
  bool Remove(typename detail::MemberClass<decltype(Method)>::type& target) {
    using C = typename detail::MemberClass<decltype(Method)>::type;
    const ObjectId id = static_cast<Object&>(target).id();
    for (std::size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      if (e.removed || e.call != &Thunk<C, Method> || !(e.target.rawId() == id)) continue;
      Drop(i);
      return true;
    }
    return false;
  }

  void Raise(Args... args) {
    ++depth_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Entries only grow during a raise, so the index stays valid; the entry
      // itself may move when a handler adds, so nothing is kept across the call.
      if (entries_[i].removed) continue;
      Object* target = entries_[i].target.get();
      if (!target) {
        Drop(i);
        continue;
      }
      Call call = entries_[i].call;
      call(*target, args...);
    }
    if (--depth_ == 0) Compact();
  }

  // Handlers listed and not removed (destroyed objects included until the next raise).
  std::size_t Count() const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
      if (!e.removed) ++n;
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
  using Call = void (*)(Object&, Args...);
  struct Entry {
    Ref<Object> target;
    Call call;
    bool removed;
  };

  template <class C, auto Method>
  static void Thunk(Object& target, Args... args) {
    (static_cast<C&>(target).*Method)(args...);
  }

  void Drop(std::size_t i) {
    if (depth_ == 0) {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      entries_[i].removed = true;
      dirty_ = true;
    }
  }

  void Compact() {
    if (!dirty_) return;
    dirty_ = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (!entries_[i].removed) entries_[out++] = entries_[i];
    entries_.resize(out);
  }

  std::vector<Entry> entries_;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace platform

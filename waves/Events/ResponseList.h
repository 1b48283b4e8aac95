#pragma once
// A response list: the callbacks a listener forwards its items to, called in the
// order they were added. A scene binds a callback to a named handler of some
// component (see platform/core/Handlers.h); a callback whose component has been
// destroyed is skipped. Code may also add plain functions. Invoking the list with
// int, bool or Void items allocates nothing.

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "waves/Events/Void.h"

namespace Skirmora::Events {

template <class T>
class ResponseList {
 public:
  void AddListener(platform::Component& target, std::string method) {
    callbacks_.push_back(Callback{platform::Ref<platform::Component>(target), std::move(method), {}});
  }
  void AddListener(std::function<void(T)> fn) { callbacks_.push_back(Callback{{}, {}, std::move(fn)}); }
  void RemoveAllListeners() { callbacks_.clear(); }

  std::size_t size() const { return callbacks_.size(); }
  bool empty() const { return callbacks_.empty(); }

  // Callbacks added while the list is being invoked wait for the next item.
  void Invoke(T item) {
    const std::size_t n = callbacks_.size();
    for (std::size_t i = 0; i < n && i < callbacks_.size(); ++i) {
      Callback& c = callbacks_[i];
      if (c.fn) {
        c.fn(item);
      } else if (platform::Component* target = c.target.get()) {
        target->CallHandler(c.method, ToArg(item));
      }
    }
  }

 private:
  struct Callback {
    platform::Ref<platform::Component> target;
    std::string method;
    std::function<void(T)> fn;
  };

  static platform::HandlerArg ToArg(const T& item) {
    if constexpr (std::is_same_v<T, Void>) {
      (void)item;
      return platform::HandlerArg{};
    } else {
      return platform::HandlerArg{std::in_place_type<T>, item};
    }
  }

  std::vector<Callback> callbacks_;
};

}  // namespace Skirmora::Events

#pragma once
// Named handlers. A component type lists its public handlers by name; scene
// buttons bind to them, delayed calls ("call a named method after N seconds")
// and scripted runs call them. A handler takes no argument or one argument of
// the kinds a scene button can carry (int, float, bool, string).
//
//   const HandlerTable* Handlers() const override {
//     static const HandlerTable table{{
//         PLATFORM_HANDLER(GamePlayManager, ButtonPauseClicked),
//         PLATFORM_HANDLER(GamePlayManager, NextBtnClickd)},
//         Component::Handlers()};   // handlers of the base class, if any
//     return &table;
//   }

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/NamedTable.h"

namespace platform {

class Component;

using HandlerArg = std::variant<std::monostate, int, float, bool, std::string>;

struct HandlerEntry {
  std::string_view name;
  // Returns false when the argument does not fit the handler's parameter.
  bool (*call)(Component& target, const HandlerArg& arg);
};

using HandlerTable = NamedTable<HandlerEntry>;

namespace detail {
template <class A>
bool ConvertArg(const HandlerArg& arg, A& out) {
  if constexpr (std::is_same_v<A, int>) {
    if (auto* i = std::get_if<int>(&arg)) { out = *i; return true; }
    if (auto* f = std::get_if<float>(&arg)) { out = static_cast<int>(*f); return true; }
    return false;
  } else if constexpr (std::is_same_v<A, float>) {
    if (auto* f = std::get_if<float>(&arg)) { out = *f; return true; }
    if (auto* i = std::get_if<int>(&arg)) { out = static_cast<float>(*i); return true; }
    return false;
  } else if constexpr (std::is_same_v<A, bool>) {
    if (auto* b = std::get_if<bool>(&arg)) { out = *b; return true; }
    if (auto* i = std::get_if<int>(&arg)) { out = *i != 0; return true; }
    return false;
  } else {
    if (auto* s = std::get_if<std::string>(&arg)) { out = *s; return true; }
    return false;
  }
}

template <class T, class C, class R>
bool Invoke(Component& c, const HandlerArg&, R (C::*m)()) {
  (static_cast<T&>(c).*m)();
  return true;
}
template <class T, class C, class R, class A>
bool Invoke(Component& c, const HandlerArg& arg, R (C::*m)(A)) {
  std::remove_cvref_t<A> value{};
  if (!ConvertArg(arg, value)) return false;
  (static_cast<T&>(c).*m)(value);
  return true;
}
}  // namespace detail

template <class T, auto Method>
bool HandlerThunk(Component& c, const HandlerArg& arg) {
  return detail::Invoke<T>(c, arg, Method);
}

}  // namespace platform

#define PLATFORM_HANDLER(Type, Method) \
  ::platform::HandlerEntry { #Method, &::platform::HandlerThunk<Type, &Type::Method> }
// For an overloaded method: name the signature, e.g. void (Type::*)(int).
#define PLATFORM_HANDLER_SIG(Type, Method, Signature) \
  ::platform::HandlerEntry { #Method, &::platform::HandlerThunk<Type, static_cast<Signature>(&Type::Method)> }

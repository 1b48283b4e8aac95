#pragma once
// Fields by name, for inspection: scripted runs, tests and debug views read a
// component's configuration and run-time state without knowing its class.
//
// A component class that exposes fields also derives from Inspectable and lists
// them (private ones too, since the table is built inside a member function):
//
//   const platform::FieldTable* GamePlayManager::Fields() const {
//     static const platform::FieldTable table{{
//         PLATFORM_FIELD(GamePlayManager, currentKillPoints),
//         PLATFORM_FIELD(GamePlayManager, killPointText)}};
//     return &table;
//   }
//
// A value a const member function computes is listed under a name of its own:
// PLATFORM_FIELD_CALL(DailyRewardsPanel, "canClaim", CanClaim).
//
// Values: numbers, flags, texts and engine values as they are; an enumeration as
// its name when a FieldName(E) overload exists (found next to the enumeration),
// else as its number; a reference to an engine object as that object (null when
// absent or destroyed); a list of references as a list of objects.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/NamedTable.h"
#include "platform/core/Object.h"

namespace platform {

class Component;
struct WaitForSeconds;
struct WaitForSecondsRealtime;

using FieldValue = std::variant<std::monostate, int, float, bool, std::string, Vector3, Quaternion, Object*,
                                std::vector<Object*>>;

struct FieldEntry {
  std::string_view name;
  FieldValue (*get)(const Component& owner);
};

using FieldTable = NamedTable<FieldEntry>;

class Inspectable {
 public:
  virtual ~Inspectable() = default;
  virtual const FieldTable* Fields() const = 0;
};

// The field of that name on `component`, or nothing (monostate) when the
// component exposes no such field.
FieldValue ReadField(const Component& component, std::string_view name);

inline FieldValue ToFieldValue(int v) { return v; }
inline FieldValue ToFieldValue(float v) { return v; }
inline FieldValue ToFieldValue(bool v) { return v; }
inline FieldValue ToFieldValue(const std::string& v) { return v; }
inline FieldValue ToFieldValue(Vector3 v) { return v; }
inline FieldValue ToFieldValue(Quaternion v) { return v; }
FieldValue ToFieldValue(const WaitForSeconds& w);
FieldValue ToFieldValue(const WaitForSecondsRealtime& w);
template <class T>
FieldValue ToFieldValue(const Ref<T>& r) {
  T* p = r.get();
  if (!p) return static_cast<Object*>(nullptr);
  if constexpr (std::is_base_of_v<Object, T>) {
    return static_cast<Object*>(p);
  } else {
    return dynamic_cast<Object*>(p);
  }
}
template <class T>
FieldValue ToFieldValue(const std::vector<Ref<T>>& list) {
  std::vector<Object*> out;
  out.reserve(list.size());
  for (const auto& r : list) out.push_back(std::get<Object*>(ToFieldValue(r)));
  return out;
}
template <class E>
  requires std::is_enum_v<E>
FieldValue ToFieldValue(E e) {
  if constexpr (requires { FieldName(e); }) {
    return std::string(FieldName(e));
  } else {
    return static_cast<int>(e);
  }
}

}  // namespace platform

#define PLATFORM_FIELD(Type, Field)                                          \
  ::platform::FieldEntry {                                                   \
    #Field, [](const ::platform::Component& c) -> ::platform::FieldValue {   \
      using ::platform::ToFieldValue;                                        \
      return ToFieldValue(static_cast<const Type&>(c).Field);                \
    }                                                                        \
  }
// A value computed by a const member function taking no argument, listed as `Name`.
#define PLATFORM_FIELD_CALL(Type, Name, Method)                             \
  ::platform::FieldEntry {                                                   \
    Name, [](const ::platform::Component& c) -> ::platform::FieldValue {     \
      using ::platform::ToFieldValue;                                        \
      return ToFieldValue(static_cast<const Type&>(c).Method());             \
    }                                                                        \
  }

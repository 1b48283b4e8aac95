#pragma once
// What a scripted run can read of the scene: the fields of component types by
// name, and the facts checks ask of the objects those fields refer to.
//
// A component type is named as its class is (Component::TypeName(): no
// namespaces). A component that lists its own fields (platform::Inspectable,
// platform/core/Fields.h) is read through that table first; the game's
// components all keep one. A binding can list the fields of a type that keeps
// none (a test's small component) once, in a FieldRegistry:
//
//   registry.Add<Gauge>("Gauge")
//       .Field("level", &Gauge::level)
//       .Field("mode", &Gauge::mode, &ModeName)   // an enumeration, by name
//       .Get("wait", [](const Gauge& g) { return FieldValue::Float(g.wait.seconds); });
//
// Plain values (integers, floats, bools, strings, 3-vectors), references to
// objects and components (Ref<T>, T*) and lists of them are understood; an
// enumeration needs its name function. A type can also say where a camera-like
// component points (Target): `expect target` reads it.
//
// Finding the component of a type: among every live component of that type in
// the loaded scene and the persistent objects, the one that is active and
// enabled; if none is, the only one there is; otherwise the name is ambiguous.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class World;
}

namespace robo::script {

struct FieldValue {
  enum class Kind { None, Int, Float, Bool, String, Object, List, Vector };
  Kind kind = Kind::None;
  std::int64_t i = 0;
  double f = 0.0;
  bool b = false;
  std::string s;
  platform::Object* object = nullptr;  // a GameObject or a Component; null for an empty reference
  std::vector<platform::Object*> list;
  platform::Vector3 v;

  static FieldValue Int(std::int64_t x) { FieldValue r; r.kind = Kind::Int; r.i = x; return r; }
  static FieldValue Float(double x) { FieldValue r; r.kind = Kind::Float; r.f = x; return r; }
  static FieldValue Bool(bool x) { FieldValue r; r.kind = Kind::Bool; r.b = x; return r; }
  static FieldValue String(std::string x) { FieldValue r; r.kind = Kind::String; r.s = std::move(x); return r; }
  static FieldValue Obj(platform::Object* o) { FieldValue r; r.kind = Kind::Object; r.object = o; return r; }
  static FieldValue Vec(platform::Vector3 x) { FieldValue r; r.kind = Kind::Vector; r.v = x; return r; }

  // As shown in messages and dumps.
  std::string Text() const;
};

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<platform::Ref<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

platform::Object* AsObject(platform::Object* o);

template <class M>
FieldValue ToFieldValue(const M& m) {
  if constexpr (std::is_same_v<M, bool>) {
    return FieldValue::Bool(m);
  } else if constexpr (std::is_integral_v<M>) {
    return FieldValue::Int(static_cast<std::int64_t>(m));
  } else if constexpr (std::is_floating_point_v<M>) {
    return FieldValue::Float(static_cast<double>(m));
  } else if constexpr (std::is_convertible_v<const M&, std::string_view>) {
    return FieldValue::String(std::string(std::string_view(m)));
  } else if constexpr (std::is_same_v<M, platform::Vector3>) {
    return FieldValue::Vec(m);
  } else if constexpr (IsRef<M>::value) {
    return FieldValue::Obj(AsObject(dynamic_cast<platform::Object*>(m.get())));
  } else if constexpr (std::is_pointer_v<M>) {
    return FieldValue::Obj(AsObject(dynamic_cast<platform::Object*>(m)));
  } else if constexpr (IsVector<M>::value) {
    FieldValue r;
    r.kind = FieldValue::Kind::List;
    for (const auto& e : m) {
      FieldValue one = detail::ToFieldValue(e);
      r.list.push_back(one.kind == FieldValue::Kind::Object ? one.object : nullptr);
    }
    return r;
  } else {
    static_assert(sizeof(M) == 0, "this field type needs a getter (Get) or a name function");
  }
}
}  // namespace detail

class FieldRegistry {
 public:
  using Getter = std::function<FieldValue(const platform::Component&)>;
  using TargetGetter = std::function<platform::Object*(const platform::Component&)>;

  template <class T>
  class TypeFields {
   public:
    TypeFields(FieldRegistry& r, std::string type) : r_(r), type_(std::move(type)) {}
    template <class M>
    TypeFields& Field(std::string name, M T::*member) {
      r_.fields_[type_][std::move(name)] = [member](const platform::Component& c) {
        return detail::ToFieldValue(static_cast<const T&>(c).*member);
      };
      return *this;
    }
    // An enumeration (or any value) shown by its name.
    template <class M, class NameFn>
    TypeFields& Field(std::string name, M T::*member, NameFn nameOf) {
      r_.fields_[type_][std::move(name)] = [member, nameOf](const platform::Component& c) {
        return FieldValue::String(std::string(nameOf(static_cast<const T&>(c).*member)));
      };
      return *this;
    }
    template <class Fn>
    TypeFields& Get(std::string name, Fn fn) {
      r_.fields_[type_][std::move(name)] = [fn](const platform::Component& c) {
        auto v = fn(static_cast<const T&>(c));
        if constexpr (std::is_same_v<decltype(v), FieldValue>)
          return v;
        else
          return detail::ToFieldValue(v);
      };
      return *this;
    }
    // Where this component points (a camera's target, a minimap's followed object).
    template <class Fn>
    TypeFields& Target(Fn fn) {
      r_.targets_[type_] = [fn](const platform::Component& c) {
        return detail::AsObject(fn(static_cast<const T&>(c)));
      };
      return *this;
    }

   private:
    FieldRegistry& r_;
    std::string type_;
  };

  template <class T>
  TypeFields<T> Add(std::string type) {
    fields_[type];
    return TypeFields<T>(*this, std::move(type));
  }

  bool KnowsType(std::string_view type) const { return fields_.find(type) != fields_.end(); }
  const Getter* Find(std::string_view type, std::string_view field) const;
  const TargetGetter* FindTarget(std::string_view type) const;
  // The fields of a type, sorted, for messages.
  std::vector<std::string> FieldNames(std::string_view type) const;

 private:
  std::map<std::string, std::map<std::string, Getter, std::less<>>, std::less<>> fields_;
  std::map<std::string, TargetGetter, std::less<>> targets_;
};

// The field `member` of `component`: its own field table first, then the
// registry; nothing when neither has it.
std::optional<FieldValue> ReadField(const FieldRegistry& registry, const platform::Component& component,
                                    std::string_view member);
// Every readable field of the component, for messages.
std::vector<std::string> ReadableFields(const FieldRegistry& registry, const platform::Component& component);
// Where a camera-like component points: its field "target" (or "playerCar"), else
// the registry's Target; `has` tells whether the component points at all.
platform::Object* TargetOf(const FieldRegistry& registry, const platform::Component& component, bool* has);

// The component of a type a script means (see above); null with `error` set.
platform::Component* FindComponent(const platform::World& world, std::string_view type, std::string* error);

// "/Root/Child/Leaf" for an object or a component's object.
std::string PathOf(const platform::Object* object);
platform::GameObject* ObjectOf(platform::Object* object);

}  // namespace robo::script

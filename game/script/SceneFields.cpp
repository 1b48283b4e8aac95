/*
 * Turns live scene components into printable values that a script can check. FindComponent picks
 * the component for a type name, then ReadField or TargetOf reads it, trying the component's own
 * field table before the registry. Values from a table pass through Convert, while registry
 * getters already return FieldValue, so both sources end in one form that Text can print. Object
 * references are held as raw pointers and not owned; they are checked for life when read and again
 * when PathOf prints them.
 */
#include "game/script/SceneFields.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace robo::script {

namespace {
std::string Number(double v) {
  // Whole values print without a fraction, so 3.0 gives "3" and 0.5 stays "0.5". The 1e15 bound
  // keeps the cast within int64 range and sends infinity to the general format; NaN goes there
  // too, as it never equals itself.
  if (std::floor(v) == v && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<std::int64_t>(v));
  return fmt::format("{}", v);
}
}  // namespace

std::string FieldValue::Text() const {
  switch (kind) {
    case Kind::None: return "nothing";
    case Kind::Int: return fmt::format("{}", i);
    case Kind::Float: return Number(f);
    case Kind::Bool: return b ? "true" : "false";
    case Kind::String: return fmt::format("\"{}\"", s);
    case Kind::Object: return object ? PathOf(object) : "none";
    case Kind::Vector: return fmt::format("({}, {}, {})", Number(v.x), Number(v.y), Number(v.z));
    case Kind::List: {
      std::string out = "[";
      for (std::size_t n = 0; n < list.size(); ++n) out += (n ? ", " : "") + (list[n] ? PathOf(list[n]) : "none");
      return out + "]";
    }
  }
  return "?";
}

namespace detail {
platform::Object* AsObject(platform::Object* o) {
  // Destroyed objects become null here, so a dead reference reads the same as an empty one.
  if (!o || !o->IsAlive()) return nullptr;
  return o;
}
}  // namespace detail

// The result points into the registry's own map, so it must not outlive the registry. Registering
// the same type and field again replaces the getter in place.
const FieldRegistry::Getter* FieldRegistry::Find(std::string_view type, std::string_view field) const {
  auto t = fields_.find(type);
  if (t == fields_.end()) return nullptr;
  auto f = t->second.find(field);
  return f == t->second.end() ? nullptr : &f->second;
}

const FieldRegistry::TargetGetter* FieldRegistry::FindTarget(std::string_view type) const {
  auto t = targets_.find(type);
  return t == targets_.end() ? nullptr : &t->second;
}

std::vector<std::string> FieldRegistry::FieldNames(std::string_view type) const {
  std::vector<std::string> names;
  auto t = fields_.find(type);
  if (t != fields_.end())
    for (const auto& [name, getter] : t->second) names.push_back(name);
  return names;
}

namespace {
FieldValue Convert(const platform::FieldValue& v) {
  return std::visit(
      [](const auto& x) -> FieldValue {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) {
          return FieldValue{};
        } else if constexpr (std::is_same_v<X, int>) {
          return FieldValue::Int(x);
        } else if constexpr (std::is_same_v<X, float>) {
          return FieldValue::Float(x);
        } else if constexpr (std::is_same_v<X, bool>) {
          return FieldValue::Bool(x);
        } else if constexpr (std::is_same_v<X, std::string>) {
          return FieldValue::String(x);
        } else if constexpr (std::is_same_v<X, platform::Vector3>) {
          return FieldValue::Vec(x);
        } else if constexpr (std::is_same_v<X, platform::Quaternion>) {
          // FieldValue has no quaternion kind, so a rotation becomes a string and Text puts quotes
          // around it: identity shows as "(0, 0, 0, 1)", quotes included.
          return FieldValue::String(fmt::format("({}, {}, {}, {})", Number(x.x), Number(x.y), Number(x.z), Number(x.w)));
        } else if constexpr (std::is_same_v<X, platform::Object*>) {
          return FieldValue::Obj(detail::AsObject(x));
        } else {
          // The remaining alternative is a list of objects. Dead entries stay as null, which keeps
          // the list's length and positions.
          FieldValue r;
          r.kind = FieldValue::Kind::List;
          for (platform::Object* o : x) r.list.push_back(detail::AsObject(o));
          return r;
        }
      },
      v);
}
}  // namespace

// A table entry wins even when its value is empty: that returns a FieldValue of kind None, whereas
// nullopt means neither source knows the name.
std::optional<FieldValue> ReadField(const FieldRegistry& registry, const platform::Component& component,
                                    std::string_view member) {
  if (auto* inspectable = dynamic_cast<const platform::Inspectable*>(&component))
    if (const platform::FieldTable* table = inspectable->Fields())
      if (const platform::FieldEntry* entry = table->Find(member)) return Convert(entry->get(component));
  if (const FieldRegistry::Getter* getter = registry.Find(component.TypeName(), member)) return (*getter)(component);
  return std::nullopt;
}

std::vector<std::string> ReadableFields(const FieldRegistry& registry, const platform::Component& component) {
  std::vector<std::string> names;
  if (auto* inspectable = dynamic_cast<const platform::Inspectable*>(&component))
    if (const platform::FieldTable* table = inspectable->Fields())
      for (auto n : table->Names()) names.emplace_back(n);
  // Names already listed are skipped, since ReadField would never reach the registry for them.
  for (auto& n : registry.FieldNames(component.TypeName()))
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  return names;
}

// A null result is ambiguous alone: with `has` true the component points at nothing just now, with
// `has` false it has no notion of a target.
platform::Object* TargetOf(const FieldRegistry& registry, const platform::Component& component, bool* has) {
  *has = true;
  for (const char* name : {"target", "playerCar"}) {
    if (auto* inspectable = dynamic_cast<const platform::Inspectable*>(&component))
      if (const platform::FieldTable* table = inspectable->Fields())
        if (const platform::FieldEntry* entry = table->Find(name)) {
          FieldValue v = Convert(entry->get(component));
          // A field of another kind, such as a string called "target", is passed over and the
          // search goes on.
          if (v.kind == FieldValue::Kind::Object) return v.object;
        }
  }
  if (const FieldRegistry::TargetGetter* getter = registry.FindTarget(component.TypeName())) return (*getter)(component);
  *has = false;
  return nullptr;
}

// `error` must not be null; it is written only on failure. With one enabled and two disabled
// matches the enabled one is returned; with two disabled ones the call fails.
platform::Component* FindComponent(const platform::World& world, std::string_view type, std::string* error) {
  std::vector<platform::Component*> all;
  std::vector<platform::Component*> live;
  for (platform::GameObject* o : world.AllObjects()) {
    for (platform::Component* c : o->components()) {
      if (c->TypeName() != type) continue;
      all.push_back(c);
      if (c->isActiveAndEnabled()) live.push_back(c);
    }
  }
  if (live.size() == 1) return live.front();
  if (live.size() > 1) {
    *error = fmt::format("{} active and enabled {} components ({} and {})", live.size(), type, PathOf(live[0]),
                         PathOf(live[1]));
    return nullptr;
  }
  if (all.size() == 1) return all.front();
  if (all.empty())
    *error = fmt::format("no {} component in the loaded scenes", type);
  else
    *error = fmt::format("{} {} components and none of them active and enabled", all.size(), type);
  return nullptr;
}

platform::GameObject* ObjectOf(platform::Object* object) {
  if (!object || !object->IsAlive()) return nullptr;
  if (auto* g = dynamic_cast<platform::GameObject*>(object)) return g;
  if (auto* c = dynamic_cast<platform::Component*>(object)) return &c->gameObject();
  return nullptr;
}

std::string PathOf(const platform::Object* object) {
  auto* g = ObjectOf(const_cast<platform::Object*>(object));
  if (!g) return "none";
  std::vector<const std::string*> names;
  // The climb runs from leaf to root, so the names are joined in reverse below.
  for (const platform::Transform* t = &g->transform(); t; t = t->parent()) names.push_back(&t->gameObject().name);
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "/" + **it;
  return path;
}

}  // namespace robo::script

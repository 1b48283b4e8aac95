#pragma once
// Scene objects. Created and owned by the world (World::CreateGameObject,
// World::Instantiate, or a scene's build function); game code holds them through
// references or Ref<GameObject>, never owns them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class World;
namespace detail {
struct ClonePlan;
}

// Where an object lives: in the loaded scene, among the objects that survive
// scene loads, or in the asset store as a template that never runs.
enum class Residence { Scene, Persistent, Template };

class GameObject final : public Object {
 public:
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  World& world() const { return *world_; }
  Transform& transform() const { return *transform_; }
  Residence residence() const;
  // Every object of a template tree has Template as its own residence, and no
  // object ever moves between a template tree and the scene.
  bool isTemplate() const { return residence_ == Residence::Template; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Deactivating disables every enabled component below and stops their sequences.
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // Increases with every object made in the world: the order the finds list objects in.
  std::uint64_t creationOrder() const { return creationOrder_; }
  // Appends every live component, in order (the transform first), without allocating
  // once `out` has the capacity.
  void AppendComponents(std::vector<Component*>& out) const {
    for (const auto& c : components_)
      if (c && !c->destroying_) out.push_back(c.get());
  }

  // Adds a component. `init` runs before the component is created, so Awake sees
  // its configuration. On an object active in the hierarchy the component is
  // created and enabled at once (unless a setup is in progress).
  template <class T, class Init = std::nullptr_t>
  T& AddComponent(Init&& init = nullptr) {
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    if constexpr (!std::is_same_v<std::remove_cvref_t<Init>, std::nullptr_t>) init(ref);
    Attach(std::move(owned));
    return ref;
  }
  Component& AddComponentCopy(const Component& original);

  // First component that is a T (class or interface), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (c && !c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (c && !c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its children depth-first; skips inactive objects unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Every live component in order (the transform first).
  std::vector<Component*> components() const;

 private:
  friend class World;
  friend class Component;
  friend class Transform;
  GameObject(World& world, std::string name);
  // A copy's: name and tag taken from the original. Defined in World.cpp and inlined
  // into the instantiation path, its one caller.
  [[gnu::always_inline]] inline GameObject(World& world, const std::string& name, const std::string& tag);
  void Attach(std::unique_ptr<Component> component);
  // Components or children of this object or one below it were added, removed or
  // moved: the instantiation plans of this object and every one above it no
  // longer hold.
  void TreeChanged() {
    for (GameObject* o = this; o; o = o->Parent())
      if (o->clonePlan_) DropPlan(*o);
  }
  GameObject* Parent() const;
  static void DropPlan(GameObject& o);

  World* world_ = nullptr;
  Transform* transform_ = nullptr;
  // Destroyed entries are null until compacted.
  std::vector<std::unique_ptr<Component>, pool::Allocator<std::unique_ptr<Component>>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  // Of the root; children ask their root (except for Template: see isTemplate).
  Residence residence_ = Residence::Scene;
  std::uint64_t creationOrder_ = 0;
  // Made by the first Instantiate of this object; kept (with its lists' capacity)
  // when it no longer holds, and worked out again on the next.
  mutable std::unique_ptr<detail::ClonePlan> clonePlan_;
};

inline Residence GameObject::residence() const {
  const Transform* t = transform_;
  while (t && t->parent()) t = t->parent();
  return t ? t->gameObject().residence_ : residence_;
}

inline GameObject* GameObject::Parent() const {
  Transform* up = transform_ ? transform_->parent() : nullptr;
  return up ? &up->gameObject() : nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children()) {
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_->children()) {
    for (T* t : child->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

}  // namespace platform

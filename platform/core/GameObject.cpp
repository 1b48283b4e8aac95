/*
 * Keeps an object's component list and own active flag, and passes the consequences on to the
 * world through OnActiveChanged, SceneChanged and Sync.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

#include <cstring>

namespace platform {

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(&world) {}


GameObject::~GameObject() = default;


void GameObject::SetActive(bool value) {
  if (activeSelf_ == value || destroying_) return;
  activeSelf_ = value;
  // A template only records the flag; the world is not told.
  if (isTemplate()) return;
  world_->OnActiveChanged(*this);
}

// Needs a non-null clonePlan_; TreeChanged tests it first.
void GameObject::DropPlan(GameObject& o) { o.clonePlan_->valid = false; }

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  c->attachOrder_ = Component::nextAttachOrder_++;
  c->wantsUpdate_ = c->OverridesUpdate();
  c->RegisterIdentity();
  components_.push_back(std::move(component));
  if (auto* t = dynamic_cast<Transform*>(c)) {
    // Only the first Transform becomes transform_; a later one is just another list entry.
    if (!transform_) transform_ = t;
  }
  TreeChanged();
  world_->SceneChanged();
  world_->Sync(*c);
}

Component& GameObject::AddComponentCopy(const Component& original) {
  std::unique_ptr<Component> copy = original.Clone();
  // Taken before the move empties `copy`; the component itself stays put on the heap.
  Component& ref = *copy;
  Attach(std::move(copy));
  return ref;
}

std::vector<Component*> GameObject::components() const {
  std::vector<Component*> out;
  for (const auto& c : components_)
    if (c && !c->destroying_) out.push_back(c.get());
  return out;
}

}  // namespace platform

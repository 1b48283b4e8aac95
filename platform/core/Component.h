#pragma once
// Components: behaviour attached to a scene object. See Lifecycle.h for when each
// call happens. A component class derives from Behaviour<Self> (or
// Behaviour<Self, Base> to extend another component class), which lets the engine
// copy it when a template object is instantiated.
//
// Public fields of a component are scene configuration; they are set by the scene
// before the component is created (see World::Setup and GameObject::AddComponent's
// initialiser), so Awake already sees them.

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"

namespace platform {

class GameObject;
class Transform;
class World;
class Collider;

class Component : public Object {
 public:
  Component() = default;
  // A copy (instantiation) takes the configuration and the enabled flag, never the
  // run-time state of the original.
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, created, and its object active in the hierarchy.
  bool isActiveAndEnabled() const { return live_; }
  bool started() const { return started_; }
  // Increases with every component added in the process: within an object, the
  // order the components were added in.
  std::uint64_t attachOrder() const { return attachOrder_; }

  template <class T>
  T* GetComponent() const;

  // Runs the sequence's first step at once. Fails with a logged error (and an
  // empty handle) when the object is inactive in the hierarchy.
  SequenceHandle StartCoroutine(Sequence sequence);
  void StopCoroutine(const SequenceHandle& handle);
  void StopAllCoroutines();

  // Calls the named handler (see Handlers()) after `seconds` of scaled time. A call
  // due on a destroyed component is dropped; a name the component does not list is
  // reported as a warning when the call is made.
  void Invoke(std::string_view method, float seconds);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view method) const;

  // Calls a named handler now. Returns false (and logs a warning) when the name is
  // unknown or the argument does not fit.
  bool CallHandler(std::string_view method, const HandlerArg& arg = {});

  // The named handlers of this component's class; nullptr when it has none.
  virtual const HandlerTable* Handlers() const { return nullptr; }
  // Class name without namespaces, as shown in messages.
  std::string TypeName() const;

  virtual std::unique_ptr<Component> Clone() const = 0;
  // Instantiation in two steps, so every copy's address is known before any copy
  // is made: storage for a copy of this component's class (released with
  // DiscardCopyStorage if never used), then the copy made in it.
  virtual void* AllocateCopyStorage() const = 0;
  virtual void DiscardCopyStorage(void* storage) const = 0;
  virtual Component* ConstructCopy(void* storage) const = 0;
  // The size of a copy's storage when AllocateCopyStorage takes it from the engine's
  // block pool (pool::Allocate) and DiscardCopyStorage gives it back there; 0 when
  // the class allocates its own way.
  virtual std::size_t PooledCopyBytes() const = 0;

 protected:
  // Lifecycle calls; see Lifecycle.h.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // A class that does not override Update is never put on the update list (and
  // one that gets there anyway, such as a class derived from a Behaviour's Self
  // without its own Behaviour, leaves it after its first frame).
  virtual void Update();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}

  // While paused, Update is not called; for a component whose Update would do
  // nothing (an agent without a path). Resuming puts it back in its place in the
  // update order.
  void PauseUpdates(bool paused);

 public:
  // Editor-time hooks, called by configuration tools and tests, never by the frame
  // loop: normalise configured values after an edit, and describe the component
  // with debug shapes.
  virtual void OnValidate() {}
  virtual void OnDrawGizmos() {}

 private:
  friend class World;
  friend class GameObject;
  friend class SequenceScheduler;

  // False only when the object's class is known to keep Component::Update.
  virtual bool OverridesUpdate() const { return true; }

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool live_ = false;  // OnEnable delivered, no OnDisable since
  bool started_ = false;
  bool startQueued_ = false;
  bool wantsUpdate_ = true;
  bool destroying_ = false;
  std::uint32_t ownedSequences_ = 0;
  std::uint32_t ownedHead_ = 0;  // slot of this component's first sequence (0: none)
  bool updatePending_ = false;
  bool updatesPaused_ = false;
  static constexpr std::uint32_t kNotListed = 0xffffffffu;
  std::uint32_t updateSlot_ = kNotListed;
  std::uint64_t attachOrder_ = 0;
  static inline std::uint64_t nextAttachOrder_ = 1;
};

template <class Self, class Base = Component>
class Behaviour : public Base {
 public:
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
  // The storage matches what `delete` of a Self releases.
  void* AllocateCopyStorage() const override {
    if constexpr (alignof(Self) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      return Self::operator new(sizeof(Self), std::align_val_t(alignof(Self)));
    else
      return Self::operator new(sizeof(Self));
  }
  void DiscardCopyStorage(void* storage) const override {
    if constexpr (alignof(Self) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      Self::operator delete(storage, sizeof(Self), std::align_val_t(alignof(Self)));
    else
      Self::operator delete(storage, sizeof(Self));
  }
  std::size_t PooledCopyBytes() const override {
    if constexpr (alignof(Self) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                  requires { static_cast<void* (*)(std::size_t)>(&Self::operator new); }) {
      if (static_cast<void* (*)(std::size_t)>(&Self::operator new) == static_cast<void* (*)(std::size_t)>(&Object::operator new))
        return sizeof(Self);
    }
    return 0;
  }
  Component* ConstructCopy(void* storage) const override {
    try {
      return ::new (storage) Self(static_cast<const Self&>(*this));
    } catch (...) {
      DiscardCopyStorage(storage);
      throw;
    }
  }

 private:
  // Self keeps Component::Update when naming it here gives Component's own (an
  // override in Self, or in a base between, names another class or is not
  // accessible from here).
  static constexpr bool KeepsComponentUpdate() {
    if constexpr (requires { &Self::Update; })
      return std::is_same_v<decltype(&Self::Update), void (Component::*)()>;
    else
      return false;
  }
  bool OverridesUpdate() const override {
    if constexpr (KeepsComponentUpdate())
      return typeid(*this) != typeid(Self);  // a class derived from Self may override it
    else
      return true;
  }
};

}  // namespace platform

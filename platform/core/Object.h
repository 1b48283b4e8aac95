#pragma once
// Object identity and the engine's null test.
//
// Every scene object and component registers in a process-wide slot table and
// receives an id made of a slot and a generation. Destroying the object bumps the
// slot's generation before any memory is released, so a Ref<T> taken earlier
// tests as absent from then on and never dereferences freed memory. Slots are
// reused; generations are never reused within a process, so a Ref from an earlier
// world also tests as absent.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

struct ObjectId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr bool IsNull() const { return slot == 0; }
};

class Object;

// Memory for engine objects (scene objects, components, sequence frames): blocks
// of up to 1 KiB are kept in free lists by size once released and handed out
// again, so a scene that destroys and makes objects reaches a state where making
// one allocates nothing. Larger blocks go to the global allocator. (Builds with
// the address sanitizer use the global allocator for every block, so that
// use-after-free stays detectable.)
namespace pool {
namespace detail {
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // blocks of 16 .. 1024 bytes
struct FreeBlock {
  FreeBlock* next;
};
inline constinit FreeBlock* freeLists[kClasses] = {};
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif
constexpr std::size_t ClassOf(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
// The paths that leave the free lists: the global allocator, or a new chunk.
void* AllocateSlow(std::size_t bytes);
void ReleaseSlow(void* block, std::size_t bytes) noexcept;
}  // namespace detail

// False in builds with the address sanitizer.
constexpr bool Pooling() { return detail::kPooling; }
inline void* Allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  const std::size_t c = detail::ClassOf(bytes);
  if (detail::kPooling && c < detail::kClasses) [[likely]] {
    if (detail::FreeBlock* b = detail::freeLists[c]) [[likely]] {
      detail::freeLists[c] = b->next;
      return b;
    }
  }
  return detail::AllocateSlow(bytes);
}
inline void Release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  const std::size_t c = detail::ClassOf(bytes);
  if (detail::kPooling && c < detail::kClasses) [[likely]] {
    auto* b = static_cast<detail::FreeBlock*>(block);
    b->next = detail::freeLists[c];
    detail::freeLists[c] = b;
    return;
  }
  detail::ReleaseSlow(block, bytes);
}

// A standard allocator over the pool, for lists engine objects own.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const { return true; }
};
}  // namespace pool

namespace detail {
struct RegistrySlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
// The slot table behind ObjectRegistry; slot 0 is the null id and never used.
struct RegistryTable {
  std::vector<RegistrySlot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::size_t live = 0;
  std::uint64_t destructions = 0;
};
inline constinit RegistryTable registryTable;
}  // namespace detail

class ObjectRegistry {
 public:
  static ObjectId Register(Object* object) {
    detail::RegistryTable& t = detail::registryTable;
    const ObjectId id = TakeSlot(t, object);
    ++t.live;
    return id;
  }
  // An id for an object not made yet: it tests as absent until Bind gives it one.
  static ObjectId Reserve() { return TakeSlot(detail::registryTable, nullptr); }
  static void Bind(ObjectId reserved, Object* object) {
    detail::RegistryTable& t = detail::registryTable;
    t.slots[reserved.slot].object = object;
    ++t.live;
  }
  static void CancelReservation(ObjectId reserved);
  // After this call Lookup(id) is null and IsAlive(id) is false.
  static void Unregister(ObjectId id);
  // The null id names slot 0, whose object is always null.
  static bool IsAlive(ObjectId id) {
    const auto& slots = detail::registryTable.slots;
    return id.slot < slots.size() && slots[id.slot].generation == id.generation && slots[id.slot].object != nullptr;
  }
  static Object* Lookup(ObjectId id) { return IsAlive(id) ? detail::registryTable.slots[id.slot].object : nullptr; }
  static std::size_t LiveCount() { return detail::registryTable.live; }
  // Increases with every object unregistered: while it has not changed, every
  // object alive before is alive still.
  static std::uint64_t Destructions() { return detail::registryTable.destructions; }

 private:
  // A free slot (the most recently freed first), or a new one; its object is set.
  static ObjectId TakeSlot(detail::RegistryTable& t, Object* object) {
    if (!t.freeSlots.empty()) [[likely]] {
      const std::uint32_t index = t.freeSlots.back();
      t.freeSlots.pop_back();
      t.slots[index].object = object;
      return ObjectId{index, t.slots[index].generation};
    }
    return TakeNewSlot(t, object);
  }
  static ObjectId TakeNewSlot(detail::RegistryTable& t, Object* object);
};

// Base of scene objects and components. Not copyable as identity: a copy (used by
// instantiation) gets its own id when it is registered.
class Object {
 public:
  Object() = default;
  Object(const Object&) {}
  Object& operator=(const Object&) = delete;
  virtual ~Object() { ObjectRegistry::Unregister(id_); }

  ObjectId id() const { return id_; }
  bool IsAlive() const { return ObjectRegistry::IsAlive(id_); }

  static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { pool::Release(p, bytes); }
  static void* operator new(std::size_t bytes, std::align_val_t a) { return ::operator new(bytes, a); }
  static void operator delete(void* p, std::size_t bytes, std::align_val_t a) noexcept { ::operator delete(p, bytes, a); }

 protected:
  void RegisterIdentity() { id_ = ObjectRegistry::Register(this); }
  void BindIdentity(ObjectId reserved) {
    id_ = reserved;
    ObjectRegistry::Bind(reserved, this);
  }
  void UnregisterIdentity() {
    ObjectRegistry::Unregister(id_);
  }

 private:
  ObjectId id_{};
};

[[noreturn]] void FatalDeadReference(std::string_view typeName);

namespace detail {
// Set by World::Instantiate while it copies the components of a tree: a Ref copied
// (or assigned) in that time that names an object or component of the original
// tree names the corresponding one of the copy instead. Every Ref member of a
// component, also inside containers, is copied this way, so no component type
// writes code for it. Raw pointers are not redirected.
class CloneRemap;
inline constinit const CloneRemap* activeCloneRemap = nullptr;
// Rewrites id and pointer when the id is one of the original tree's; `p` points
// into the object named by the id.
void RedirectIntoClone(const CloneRemap& remap, ObjectId& id, const void*& p);
}  // namespace detail

// A reference to an engine object that tests as absent once the object is
// destroyed. Equality is identity. Dereferencing an absent Ref is a programming
// error and aborts with the type's name; game code tests before use.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // T may be an interface that engine objects implement; it is then cross-cast.
  Ref(T* p) : id_(IdOf(p)), ptr_(p) {}
  Ref(T& p) : Ref(&p) {}
  Ref(const Ref& o) : id_(o.id_), ptr_(o.ptr_) {
    if (detail::activeCloneRemap) [[unlikely]]
      Redirect();
  }
  Ref& operator=(const Ref& o) {
    id_ = o.id_;
    ptr_ = o.ptr_;
    if (detail::activeCloneRemap) [[unlikely]]
      Redirect();
    return *this;
  }
  template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Ref(const Ref<U>& other) : Ref(other.get()) {
    if (!other.get()) { id_ = other.rawId(); ptr_ = nullptr; }
  }

  T* get() const { return ptr_ && ObjectRegistry::IsAlive(id_) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* p = get();
    if (!p) FatalDeadReference(typeid_name());
    return p;
  }
  T& operator*() const { return *operator->(); }

  // Identity comparison: two Refs are equal when they name the same object,
  // or when both are absent.
  bool operator==(const Ref& o) const {
    bool a = static_cast<bool>(*this), b = static_cast<bool>(o);
    if (!a || !b) return a == b;
    return id_ == o.id_;
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

  ObjectId rawId() const { return id_; }

  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

 private:
  static std::string_view typeid_name();
  void Redirect() {
    if (!ptr_) return;
    const void* p = static_cast<const void*>(ptr_);
    detail::RedirectIntoClone(*detail::activeCloneRemap, id_, p);
    ptr_ = static_cast<T*>(const_cast<void*>(p));
  }
  static ObjectId IdOf(T* p) {
    if (!p) return {};
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<const Object*>(p)->id();
    } else {
      const Object* o = dynamic_cast<const Object*>(p);
      return o ? o->id() : ObjectId{};
    }
  }
  ObjectId id_{};
  T* ptr_ = nullptr;
};

}  // namespace platform

#include <typeinfo>
template <class T>
std::string_view platform::Ref<T>::typeid_name() {
  return typeid(T).name();
}

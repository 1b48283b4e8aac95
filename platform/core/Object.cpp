#include "platform/core/Object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {
detail::RegistryTable& table() {
  detail::RegistryTable& t = detail::registryTable;
  if (t.slots.empty()) t.slots.emplace_back();  // slot 0 is the null id
  return t;
}
}  // namespace

// --- pool ----------------------------------------------------------------------

namespace {
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // blocks of 16 .. 1024 bytes
constexpr std::size_t kChunkBytes = 64 * 1024;
struct FreeBlock {
  FreeBlock* next;
};
constinit FreeBlock* g_free[kClasses] = {};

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

std::size_t ClassOf(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }

void Refill(std::size_t c) {
  const std::size_t size = (c + 1) * kGranule;
  const std::size_t count = std::max<std::size_t>(kChunkBytes / size, 4);
  char* chunk = static_cast<char*>(::operator new(size * count));  // kept for the process
  for (std::size_t i = count; i-- > 0;) {
    auto* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
    b->next = g_free[c];
    g_free[c] = b;
  }
}
}  // namespace

bool pool::Pooling() { return kPooling; }

void* pool::Allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  const std::size_t c = ClassOf(bytes);
  if (!kPooling || c >= kClasses) return ::operator new(bytes);
  if (!g_free[c]) Refill(c);
  FreeBlock* b = g_free[c];
  g_free[c] = b->next;
  return b;
}

void pool::Release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  const std::size_t c = ClassOf(bytes);
  if (!kPooling || c >= kClasses) {
    ::operator delete(block);
    return;
  }
  auto* b = static_cast<FreeBlock*>(block);
  b->next = g_free[c];
  g_free[c] = b;
}

// --- registry ------------------------------------------------------------------

namespace {

// A free slot (the most recently freed first), or a new one; its object is set.
ObjectId TakeSlot(detail::RegistryTable& t, Object* object) {
  std::uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[index].object = object;
  return ObjectId{index, t.slots[index].generation};
}

}  // namespace

ObjectId ObjectRegistry::Register(Object* object) {
  detail::RegistryTable& t = table();
  const ObjectId id = TakeSlot(t, object);
  ++t.live;
  return id;
}

ObjectId ObjectRegistry::Reserve() { return TakeSlot(table(), nullptr); }

void ObjectRegistry::Bind(ObjectId reserved, Object* object) {
  detail::RegistryTable& t = table();
  detail::RegistrySlot& s = t.slots[reserved.slot];
  s.object = object;
  ++t.live;
}

void ObjectRegistry::CancelReservation(ObjectId reserved) {
  detail::RegistryTable& t = table();
  detail::RegistrySlot& s = t.slots[reserved.slot];
  if (s.generation != reserved.generation || s.object) return;
  ++s.generation;
  t.freeSlots.push_back(reserved.slot);
}

void ObjectRegistry::Unregister(ObjectId id) {
  if (!IsAlive(id)) return;
  detail::RegistryTable& t = table();
  detail::RegistrySlot& s = t.slots[id.slot];
  s.object = nullptr;
  ++s.generation;
  --t.live;
  ++t.destructions;
  t.freeSlots.push_back(id.slot);
}

void FatalDeadReference(std::string_view typeName) {
  std::string name(typeName);
  std::fprintf(stderr, "fatal: a reference to a destroyed or missing %s was used\n", name.c_str());
  std::abort();
}

}  // namespace platform

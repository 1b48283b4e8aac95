/*
 * Holds the slow paths behind the header's inline pool and registry: refilling an empty size class
 * from a new chunk, adding a slot when none is free, and retiring ids. Both sides work on the same
 * process-wide tables. A retired slot gets a new generation before it is offered again, so ids
 * taken earlier stop matching it.
 */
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
constexpr std::size_t kChunkBytes = 64 * 1024;
}  // namespace

void* pool::detail::AllocateSlow(std::size_t bytes) {
  const std::size_t c = ClassOf(bytes);
  if (!kPooling || c >= kClasses) return ::operator new(bytes);
  const std::size_t size = (c + 1) * kGranule;
  // A 100-byte request falls in class 6, size 112, so one chunk yields 65536 / 112 = 585 blocks.
  const std::size_t count = std::max<std::size_t>(kChunkBytes / size, 4);
  char* chunk = static_cast<char*>(::operator new(size * count));  // kept for the process
  // Pushing the last block first makes the list hand blocks out in ascending address order.
  for (std::size_t i = count; i-- > 0;) {
    auto* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
    b->next = freeLists[c];
    freeLists[c] = b;
  }
  FreeBlock* b = freeLists[c];
  freeLists[c] = b->next;
  return b;
}

void pool::detail::ReleaseSlow(void* block, std::size_t) noexcept { ::operator delete(block); }

// --- registry ------------------------------------------------------------------

ObjectId ObjectRegistry::TakeNewSlot(detail::RegistryTable& t, Object* object) {
  if (t.slots.empty()) t.slots.emplace_back();  // slot 0 is the null id
  const auto index = static_cast<std::uint32_t>(t.slots.size());
  t.slots.emplace_back();
  t.slots[index].object = object;
  return ObjectId{index, t.slots[index].generation};
}

void ObjectRegistry::CancelReservation(ObjectId reserved) {
  detail::RegistryTable& t = table();
  detail::RegistrySlot& s = t.slots[reserved.slot];
  // An id already cancelled, or one bound to an object since, is left alone.
  if (s.generation != reserved.generation || s.object) return;
  ++s.generation;
  t.freeSlots.push_back(reserved.slot);
}

void ObjectRegistry::Unregister(ObjectId id) {
  // Makes a second call harmless: the destructor unregisters again after UnregisterIdentity, and
  // the counters must not move twice.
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
  // A string_view need not end in a zero byte, which %s requires.
  std::string name(typeName);
  std::fprintf(stderr, "fatal: a reference to a destroyed or missing %s was used\n", name.c_str());
  std::abort();
}

}  // namespace platform

#include "platform/core/Object.h"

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

ObjectId ObjectRegistry::Register(Object* object) {
  detail::RegistryTable& t = table();
  std::uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[index].object = object;
  ++t.live;
  return ObjectId{index, t.slots[index].generation};
}

ObjectId ObjectRegistry::Reserve() {
  detail::RegistryTable& t = table();
  std::uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[index].object = nullptr;
  return ObjectId{index, t.slots[index].generation};
}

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

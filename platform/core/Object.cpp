#include "platform/core/Object.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is the null id
  std::vector<std::uint32_t> freeSlots;
  std::size_t live = 0;
};

Table& table() {
  static Table t;
  return t;
}
}  // namespace

ObjectId ObjectRegistry::Register(Object* object) {
  Table& t = table();
  std::uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].object = object;
  ++t.live;
  return ObjectId{index, t.slots[index].generation};
}

ObjectId ObjectRegistry::Reserve() {
  Table& t = table();
  std::uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].object = nullptr;
  return ObjectId{index, t.slots[index].generation};
}

void ObjectRegistry::Bind(ObjectId reserved, Object* object) {
  Table& t = table();
  Slot& s = t.slots[reserved.slot];
  s.object = object;
  ++t.live;
}

void ObjectRegistry::CancelReservation(ObjectId reserved) {
  Table& t = table();
  Slot& s = t.slots[reserved.slot];
  if (s.generation != reserved.generation || s.object) return;
  ++s.generation;
  t.freeSlots.push_back(reserved.slot);
}

void ObjectRegistry::Unregister(ObjectId id) {
  if (!IsAlive(id)) return;
  Table& t = table();
  Slot& s = t.slots[id.slot];
  s.object = nullptr;
  ++s.generation;
  --t.live;
  t.freeSlots.push_back(id.slot);
}

bool ObjectRegistry::IsAlive(ObjectId id) {
  const Table& t = table();
  return id.slot != 0 && id.slot < t.slots.size() && t.slots[id.slot].generation == id.generation &&
         t.slots[id.slot].object != nullptr;
}

Object* ObjectRegistry::Lookup(ObjectId id) { return IsAlive(id) ? table().slots[id.slot].object : nullptr; }

std::size_t ObjectRegistry::LiveCount() { return table().live; }

void FatalDeadReference(std::string_view typeName) {
  std::string name(typeName);
  std::fprintf(stderr, "fatal: a reference to a destroyed or missing %s was used\n", name.c_str());
  std::abort();
}

}  // namespace platform

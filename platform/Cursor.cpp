/*
 * Gives each world a shared Cursor, created and registered when a lookup finds none.
 */
#include "platform/Cursor.h"

#include <memory>

#include "platform/World.h"

namespace platform {

Cursor& Cursor::Of(World& world) {
  if (Cursor* cursor = world.services().Get<Cursor>()) return *cursor;
  auto cursor = std::make_shared<Cursor>();
  world.services().Set<Cursor>(cursor);
  return *cursor;
}

}  // namespace platform

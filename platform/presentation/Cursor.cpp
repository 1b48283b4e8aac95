/*
 * Creates the world's cursor on first request and hands out that instance.
 */
#include "platform/presentation/Cursor.h"

#include <memory>

#include "platform/core/World.h"

namespace platform {

Cursor& Cursor::Of(World& world) {
  return world.services().GetOrAdd<Cursor>([&] { return std::make_shared<Cursor>(); });
}

}  // namespace platform

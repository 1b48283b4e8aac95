/*
 * Supplies the simulated permission service, whose request is recorded and, if so configured,
 * granted at once.
 */
#include "platform/services/Permissions.h"

#include <memory>

#include "platform/core/World.h"

namespace platform {

IPermissions& PermissionService(World& world) {
  return world.services().GetOrAdd<IPermissions>([&] { return std::make_shared<SimulatedPermissions>(); });
}

SimulatedPermissions* SimulatedPermissions::Of(World& world) {
  return dynamic_cast<SimulatedPermissions*>(&PermissionService(world));
}

void SimulatedPermissions::Request(std::string_view permission) {
  requests_.emplace_back(permission);
  // The set ignores a repeated grant, while requests_ keeps duplicates.
  if (grantOnRequest) granted.emplace(permission);
}

}  // namespace platform

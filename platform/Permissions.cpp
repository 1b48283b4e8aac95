/*
 * Finds a world's permission service, registering a simulated one if none is set, and handles
 * requests made to the simulation.
 */
#include "platform/Permissions.h"

#include <memory>

#include "platform/World.h"

namespace platform {

IPermissions& PermissionService(World& world) {
  if (IPermissions* service = world.services().Get<IPermissions>()) return *service;
  auto simulated = std::make_shared<SimulatedPermissions>();
  IPermissions& ref = *simulated;
  world.services().Set<IPermissions>(std::move(simulated));
  return ref;
}

SimulatedPermissions* SimulatedPermissions::Of(World& world) {
  // Null when the registered service is another implementation.
  return dynamic_cast<SimulatedPermissions*>(&PermissionService(world));
}

void SimulatedPermissions::Request(std::string_view permission) {
  // Recorded whether or not it is granted, repeats included.
  requests_.emplace_back(permission);
  if (grantOnRequest) granted.emplace(permission);
}

}  // namespace platform

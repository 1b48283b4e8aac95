/*
 * Forwards the static OpenURL and Quit calls to the current world's application service,
 * registering a recording one if none is set.
 */
#include "platform/Application.h"

#include <memory>

#include "platform/World.h"

namespace platform {

IApplication& ApplicationService(World& world) {
  if (IApplication* service = world.services().Get<IApplication>()) return *service;
  auto recorder = std::make_shared<RecordingApplication>();
  // Bound before the move below, which leaves recorder empty.
  IApplication& ref = *recorder;
  world.services().Set<IApplication>(std::move(recorder));
  return ref;
}

RecordingApplication* RecordingApplication::Of(World& world) {
  // Null when the registered service is another implementation.
  return dynamic_cast<RecordingApplication*>(&ApplicationService(world));
}

void Application::OpenURL(std::string_view url) { ApplicationService(World::Current()).OpenURL(url); }

void Application::Quit() { ApplicationService(World::Current()).Quit(); }

}  // namespace platform

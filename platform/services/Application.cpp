/*
 * Forwards URL and quit requests to the current world's application service, creating a recording
 * one on first use.
 */
#include "platform/services/Application.h"

#include <memory>

#include "platform/core/World.h"

namespace platform {

IApplication& ApplicationService(World& world) {
  return world.services().GetOrAdd<IApplication>([&] { return std::make_shared<RecordingApplication>(); });
}

// Null when the world's service is of a different class.
RecordingApplication* RecordingApplication::Of(World& world) {
  return dynamic_cast<RecordingApplication*>(&ApplicationService(world));
}

void Application::OpenURL(std::string_view url) { ApplicationService(World::Current()).OpenURL(url); }

void Application::Quit() { ApplicationService(World::Current()).Quit(); }

}  // namespace platform

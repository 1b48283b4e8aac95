/*
 * Looks the renderer up once, and an object without one is left alone.
 */
#include "scene/Waypoint.h"

#include "platform/presentation/Renderer.h"

void Waypoint::Start() {
  if (auto* renderer = GetComponent<platform::Renderer>()) renderer->SetEnabled(false);
}

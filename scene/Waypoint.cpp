#include "scene/Waypoint.h"

#include "platform/Renderer.h"

void Waypoint::Start() {
  if (auto* renderer = GetComponent<platform::Renderer>()) renderer->SetEnabled(false);
}

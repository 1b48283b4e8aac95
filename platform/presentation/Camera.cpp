/*
 * Finds the main camera by a linear walk that ends at the first enabled, tagged match.
 */
#include "platform/presentation/Camera.h"

#include "platform/core/World.h"

namespace platform {

Camera* Camera::Main(const World& world) {
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag(kMainCameraTag)) return c;
  return nullptr;
}

}  // namespace platform

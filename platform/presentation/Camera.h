#pragma once
// A camera that views the scene from its object's transform.

#include <string_view>

#include "platform/core/Component.h"

namespace platform {

class World;

class Camera : public Behaviour<Camera> {
 public:
  static constexpr std::string_view kMainCameraTag = "MainCamera";

  float fieldOfView = 60.0f;

  // The scene's main camera: the first camera, in object creation order, that is
  // enabled on an object active in the hierarchy and tagged "MainCamera";
  // nullptr when there is none. Looked up on every call (it walks the objects), so
  // callers that need it every frame keep the result.
  static Camera* Main(const World& world);
};

}  // namespace platform

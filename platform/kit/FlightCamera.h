#pragma once
// Flight camera (bats and flying cars): follows its target object at `offset` (in the target's heading
// frame: x right, y up, z forward) and looks at it, raised by `lookHeight`, every
// frame while enabled and active. With no target it stays where it is. A camera
// (see Camera.h): the active one of the scene's cameras is what the player sees.

#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/presentation/Camera.h"

namespace platform {

class GameObject;
class Transform;

class FlightCamera final : public Behaviour<FlightCamera, Camera>, public Inspectable {
 public:
  Ref<GameObject> target;
  Vector3 offset{0.0f, 2.5f, -8.0f};
  float lookHeight = 0.5f;

  const FieldTable* Fields() const override;

 protected:
  void Update() override;
};

}  // namespace platform

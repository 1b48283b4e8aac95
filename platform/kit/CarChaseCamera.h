#pragma once
// Car chase camera: follows its player car's transform at `offset` (in the target's heading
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

class CarChaseCamera final : public Behaviour<CarChaseCamera, Camera>, public Inspectable {
 public:
  Ref<Transform> playerCar;
  Vector3 offset{0.0f, 2.5f, -7.5f};
  float lookHeight = 1.0f;

  const FieldTable* Fields() const override;

 protected:
  void Update() override;
};

}  // namespace platform

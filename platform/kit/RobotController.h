#pragma once
// Third-person robot movement: walks on the ground from the movement axes
// ("Horizontal" along world x, "Vertical" along world z) at up to `moveSpeed`
// units per second of scaled time, and turns to face its motion at up to
// `turnSpeed` degrees per second. Without a walkable ground below it its height
// is left as it is. With
// `stayOnGround` it keeps to the walkable ground of the scene's navigation mesh,
// sliding along blocked cells, and falls to it at `gravity` when it is above it
// (see GroundConstraint). Moves only while enabled and active.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/kit/Steering.h"

namespace platform {

class RobotController final : public Behaviour<RobotController>, public Inspectable {
 public:
  float moveSpeed = 6.0f;
  float turnSpeed = 720.0f;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  bool stayOnGround = true;
  float gravity = 9.81f;

  // Ground speed of the last frame.
  float speed() const { return speed_; }

  const FieldTable* Fields() const override;

 protected:
  void Update() override;
  void OnEnable() override { ground_.Forget(); }

 private:
  float speed_ = 0.0f;
  GroundConstraint ground_;
};

}  // namespace platform

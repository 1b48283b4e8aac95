#pragma once
// Car movement: throttle from "Vertical" (forward and reverse), steering from
// "Horizontal". Speed moves towards throttle × `maxSpeed` (`reverseSpeed` when
// backing) by `acceleration` units/s² (`braking` when slowing down or against the
// motion); the car turns on a circle of `turningRadius` at full lock, in the
// direction of its motion, in the ground plane. With `stayOnGround` it keeps to
// the walkable ground of the navigation mesh, sliding along blocked cells, and a
// head-on stop ends its speed; above that ground it falls to it at `gravity`.
// Moves only while enabled and active, on scaled time.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/kit/Steering.h"

namespace platform {

class CarController final : public Behaviour<CarController>, public Inspectable {
 public:
  float maxSpeed = 14.0f;
  float reverseSpeed = 5.0f;
  float acceleration = 10.0f;
  float braking = 20.0f;
  float turningRadius = 6.0f;
  std::string throttleAxis = "Vertical";
  std::string steeringAxis = "Horizontal";
  bool stayOnGround = true;
  float gravity = 9.81f;

  // Signed speed along the car's forward axis.
  float speed() const { return speed_; }

  const FieldTable* Fields() const override;

 protected:
  void Update() override;
  void OnEnable() override { ground_.Forget(); }
  void OnDisable() override { speed_ = 0.0f; }

 private:
  float speed_ = 0.0f;
  GroundConstraint ground_;
};

}  // namespace platform

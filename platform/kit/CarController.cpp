/*
 * Drives a car from two input axes. Each Update turns the throttle into a signed speed, the speed
 * into a distance, and the distance into a yaw and a step along the flattened heading. The ground
 * constraint may then shorten or bend that step before it is applied. speed_ carries over between
 * frames and is cleared on disable.
 */
#include "platform/kit/CarController.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/Steering.h"
#include "platform/presentation/Input.h"

namespace platform {

void CarController::Update() {
  const Input& input = Input::Of(world());
  const float throttle = input.GetAxis(throttleAxis);
  const float steering = input.GetAxis(steeringAxis);
  const float dt = world().time().deltaTime();
  const float wanted = throttle >= 0.0f ? throttle * maxSpeed : throttle * reverseSpeed;
  // A wanted speed that is smaller or of opposite sign uses braking: at 10 with full reverse (-5)
  // and dt 0.1, speed_ drops by 2 to 8.
  const bool slowing = std::fabs(wanted) < std::fabs(speed_) || wanted * speed_ < 0.0f;
  speed_ = Mathf::MoveTowards(speed_, wanted, (slowing ? braking : acceleration) * dt);
  Transform& t = transform();
  const float distance = speed_ * dt;
  const bool turning = turningRadius > 1e-3f && std::fabs(steering) > 1e-6f;
  // Arc length over radius gives radians: 0.6 units on radius 6 at full lock is 0.1 rad, about 5.7
  // degrees. Reversing makes distance negative, which flips the yaw.
  const float yaw = turning ? distance / turningRadius * steering * Mathf::Rad2Deg : 0.0f;
  // Half the turn before the step and half after, so the path stays on the circle.
  if (turning) t.Rotate(Vector3::up(), yaw * 0.5f, Space::World);
  Vector3 forward = t.forward();
  forward.y = 0.0f;
  Vector3 step = forward.normalized() * distance;
  Vector3 next = t.position();
  if (stayOnGround) {
    step = ground_.Step(world(), next, step);
    if (step.x == 0.0f && step.z == 0.0f) speed_ = 0.0f;
    next.y = ground_.Fall(world(), next, gravity, dt);
  }
  t.SetPosition(next + step);
  if (turning) t.Rotate(Vector3::up(), yaw * 0.5f, Space::World);
}

const FieldTable* CarController::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(CarController, maxSpeed),
      PLATFORM_FIELD(CarController, reverseSpeed),
      PLATFORM_FIELD(CarController, acceleration),
      PLATFORM_FIELD(CarController, braking),
      PLATFORM_FIELD(CarController, turningRadius),
      PLATFORM_FIELD(CarController, gravity),
      PLATFORM_FIELD(CarController, speed_),
  }};
  return &table;
}

}  // namespace platform

/*
 * Turns two input axes into a world-space walk, lets GroundConstraint limit the step and lower the
 * height, then turns the body towards the input.
 */
#include "platform/kit/RobotController.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/Steering.h"
#include "platform/presentation/Input.h"

namespace platform {

void RobotController::Update() {
  const Input& input = Input::Of(world());
  Vector3 wish{input.GetAxis(horizontalAxis), 0.0f, input.GetAxis(verticalAxis)};
  // Both axes at full give a length of about 1.41, which is cut to 1 so diagonals are no faster;
  // shorter input keeps its length for slow walking.
  if (wish.sqrMagnitude() > 1.0f) wish = wish.normalized();
  const float dt = world().time().deltaTime();
  Transform& t = transform();
  Vector3 step = wish * (moveSpeed * dt);
  Vector3 next = t.position();
  if (stayOnGround) {
    step = ground_.Step(world(), next, step);
    // Step and Fall both work from the position before the move; the allowed step is added
    // afterwards.
    next.y = ground_.Fall(world(), next, gravity, dt);
  }
  t.SetPosition(next + step);
  // Measured from the step after the ground constraint, so walking into a blocked cell reads 0
  // although the input is held.
  speed_ = dt > 0.0f ? step.magnitude() / dt : 0.0f;
  // Uses the input, not the step taken, so the robot still turns to face a way that is blocked.
  if (wish.sqrMagnitude() > 1e-6f) TurnTowards(t, wish, turnSpeed * dt);
}

const FieldTable* RobotController::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(RobotController, moveSpeed),
      PLATFORM_FIELD(RobotController, turnSpeed),
      PLATFORM_FIELD(RobotController, horizontalAxis),
      PLATFORM_FIELD(RobotController, verticalAxis),
      PLATFORM_FIELD(RobotController, stayOnGround),
      PLATFORM_FIELD(RobotController, gravity),
      PLATFORM_FIELD(RobotController, speed_),
  }};
  return &table;
}

}  // namespace platform

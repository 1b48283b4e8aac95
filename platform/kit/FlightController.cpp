/*
 * Moves its object kinematically from three input axes: it turns first, then advances along the
 * new heading, then changes height, and writes the position once.
 */
#include "platform/kit/FlightController.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/presentation/Input.h"

namespace platform {

void FlightController::Update() {
  const Input& input = Input::Of(world());
  const float dt = world().time().deltaTime();
  Transform& t = transform();
  const float turn = input.GetAxis(turnAxis);
  if (turn != 0.0f) t.Rotate(Vector3::up(), turn * turnSpeed * dt, Space::World);
  // Flattened and normalised again, so a nose pointing up or down neither changes the height nor
  // shortens the step.
  Vector3 forward = t.forward();
  forward.y = 0.0f;
  Vector3 p = t.position() + forward.normalized() * (input.GetAxis(forwardAxis) * speed * dt);
  const float climb = input.GetAxis(altitudeAxis);
  // Clamped only while there is altitude input: an object placed at height 0 stays there until the
  // first climb or sink, which lifts it to at least `minHeight`.
  if (climb != 0.0f) p.y = Mathf::Clamp(p.y + climb * climbRate * dt, minHeight, maxHeight);
  t.SetPosition(p);
}

const FieldTable* FlightController::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(FlightController, speed),
      PLATFORM_FIELD(FlightController, turnSpeed),
      PLATFORM_FIELD(FlightController, climbRate),
      PLATFORM_FIELD(FlightController, minHeight),
      PLATFORM_FIELD(FlightController, maxHeight),
  }};
  return &table;
}

}  // namespace platform

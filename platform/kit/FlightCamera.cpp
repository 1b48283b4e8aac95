/*
 * Trails the target from a fixed offset by handing both transforms to FollowAtOffset, which uses
 * only the target's ground heading, so a pitched or banked target does not swing the camera.
 */
#include "platform/kit/FlightCamera.h"

#include "platform/core/GameObject.h"
#include "platform/kit/Steering.h"

namespace platform {

void FlightCamera::Update() {
  const Transform* followed = target ? &target->transform() : nullptr;
  if (followed) FollowAtOffset(transform(), *followed, offset, lookHeight);
}

const FieldTable* FlightCamera::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(FlightCamera, target),
      PLATFORM_FIELD(FlightCamera, offset),
      PLATFORM_FIELD(FlightCamera, lookHeight),
  }};
  return &table;
}

}  // namespace platform

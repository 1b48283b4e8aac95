/*
 * Each frame, hands the camera's own transform and the followed one to the shared steering helper;
 * an empty playerCar skips the call, so the camera stays put.
 */
#include "platform/kit/CarChaseCamera.h"

#include "platform/core/Transform.h"
#include "platform/kit/Steering.h"

namespace platform {

void CarChaseCamera::Update() {
  const Transform* followed = playerCar.get();
  if (followed) FollowAtOffset(transform(), *followed, offset, lookHeight);
}

const FieldTable* CarChaseCamera::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(CarChaseCamera, playerCar),
      PLATFORM_FIELD(CarChaseCamera, offset),
      PLATFORM_FIELD(CarChaseCamera, lookHeight),
  }};
  return &table;
}

}  // namespace platform

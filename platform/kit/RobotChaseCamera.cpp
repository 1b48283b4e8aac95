/*
 * Follows like the flight camera, through FollowAtOffset, but its target is a Transform held
 * directly; without one the camera keeps its place.
 */
#include "platform/kit/RobotChaseCamera.h"

#include "platform/core/Transform.h"
#include "platform/kit/Steering.h"

namespace platform {

void RobotChaseCamera::Update() {
  const Transform* followed = target.get();
  if (followed) FollowAtOffset(transform(), *followed, offset, lookHeight);
}

const FieldTable* RobotChaseCamera::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(RobotChaseCamera, target),
      PLATFORM_FIELD(RobotChaseCamera, offset),
      PLATFORM_FIELD(RobotChaseCamera, lookHeight),
  }};
  return &table;
}

}  // namespace platform

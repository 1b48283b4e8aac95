#pragma once
// Turning and following helpers shared by the kit's movers and cameras.

#include "platform/core/Math.h"

namespace platform {

class Transform;

// Turns `t` about the world's up axis so that its forward approaches the ground
// direction `direction`, by at most `maxDegrees`.
void TurnTowards(Transform& t, Vector3 direction, float maxDegrees);

// Places `self` at `offset` in the target's heading frame (x right, y up, z
// forward, turning with the target about up only) and points it at the target
// raised by `lookHeight`.
void FollowAtOffset(Transform& self, const Transform& target, Vector3 offset, float lookHeight);

// Heading (degrees about up, 0 along +z, 90 along +x) of a ground direction.
float HeadingOf(Vector3 direction);

}  // namespace platform

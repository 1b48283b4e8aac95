#pragma once
// Turning and following helpers shared by the kit's movers and cameras.

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

class Transform;
class World;
class NavMeshSurface;

// Keeps a walker on the scene's walkable ground (its navigation mesh): a step
// whose end is off the mesh is tried along x alone and along z alone; when none
// lands on the mesh the walker stays. With no surface in the scene, and from a
// point off the mesh, every step is allowed. The surface is looked up once, on
// the first step after construction or Forget().
//
// A walker above the walkable ground (a form placed where a flyer was) falls to
// it: Fall gives its next height, its speed growing by `gravity` units/s² until it
// lands on the mesh's height (over a blocked cell as well, from where it can walk
// off). Off the grid, at or below its height, and with no surface the height stays
// as it is.
class GroundConstraint {
 public:
  // The step actually taken.
  Vector3 Step(const World& world, Vector3 from, Vector3 delta);
  // The height after `dt` seconds of falling from `at`.
  float Fall(const World& world, Vector3 at, float gravity, float dt);
  void Forget() {
    searched_ = false;
    fallSpeed_ = 0.0f;
  }

 private:
  const NavMeshSurface* Surface(const World& world);

  Ref<NavMeshSurface> surface_;
  bool searched_ = false;
  float fallSpeed_ = 0.0f;
};

// Turns `t` about the world's up axis so that its forward approaches the ground
// direction `direction`, by at most `maxDegrees`.
void TurnTowards(Transform& t, Vector3 direction, float maxDegrees);

// What the last TurnTowards through it did to one transform: a call whose inputs
// are the same, bit for bit (the transform's local rotation, its parent's
// rotation, the direction and the limit), gives that transform the same rotation
// again without recomputing it. A turner that has reached its heading and faces a
// target that stands still repeats the same call every frame. The result never
// depends on what the memo holds; one memo per turned transform makes it useful.
class TurnMemo {
 private:
  friend void TurnTowards(Transform& t, Vector3 direction, float maxDegrees, TurnMemo& memo);
  bool valid_ = false;
  bool parented_ = false;
  Quaternion parentRotation_;
  Quaternion localIn_;
  float directionX_ = 0.0f, directionZ_ = 0.0f, maxDegrees_ = 0.0f;
  Quaternion localOut_;
};

// TurnTowards(t, direction, maxDegrees) with the same result, repeated from
// `memo` when nothing it reads has changed since its last call.
void TurnTowards(Transform& t, Vector3 direction, float maxDegrees, TurnMemo& memo);

// Quaternion::Euler(0, yDeg, 0), bit for bit, without computing the two rotations
// by 0 degrees (they are exactly the identity).
Quaternion HeadingRotation(float yDeg);

// Places `self` at `offset` in the target's heading frame (x right, y up, z
// forward, turning with the target about up only) and points it at the target
// raised by `lookHeight`.
void FollowAtOffset(Transform& self, const Transform& target, Vector3 offset, float lookHeight);

// Heading (degrees about up, 0 along +z, 90 along +x) of a ground direction.
float HeadingOf(Vector3 direction);

}  // namespace platform

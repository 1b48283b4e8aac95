/*
 * Supplies the turning, following and ground-keeping maths behind the kit's movers and cameras.
 * Turns go through a heading in degrees about the up axis and end in HeadingRotation, so a turned
 * transform comes out upright. GroundConstraint carries state between frames, its found surface
 * and its fall speed, so each walker needs its own.
 */
#include "platform/kit/Steering.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/Navigation.h"

namespace platform {

// x comes first so that 0 lies along +z: (1, 0, 0) gives atan2(1, 0), which is 90.
float HeadingOf(Vector3 d) { return std::atan2(d.x, d.z) * Mathf::Rad2Deg; }

// Euler(0, y, 0) is qy * qx * qz with qx = AngleAxis(0, right) and
// qz = AngleAxis(0, forward), each exactly {0, 0, 0, 1}. qy is AngleAxis(y, up)
// with its unit axis (0, 1, 0) written in: the same products, so signed zeros and
// NaNs come out as they did. The two products with the identity stay for the
// same reason.
Quaternion HeadingRotation(float yDeg) {
  const float half = yDeg * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  const Quaternion qy{0.0f * s, 1.0f * s, 0.0f * s, std::cos(half)};
  return qy * Quaternion::identity() * Quaternion::identity();
}

void TurnTowards(Transform& t, Vector3 direction, float maxDegrees) {
  direction.y = 0.0f;
  // A direction with no ground part has no heading, so the rotation is left untouched.
  if (direction.sqrMagnitude() < 1e-8f) return;
  Vector3 f = t.forward();
  f.y = 0.0f;
  float current = f.sqrMagnitude() < 1e-8f ? 0.0f : HeadingOf(f);
  float wanted = HeadingOf(direction);
  // Brings the difference into -180..180 so the turn takes the short way: from 170 to -170 the raw
  // -340 becomes 20.
  float delta = std::remainder(wanted - current, 360.0f);
  if (std::fabs(delta) > maxDegrees) delta = delta > 0.0f ? maxDegrees : -maxDegrees;
  t.SetRotation(HeadingRotation(current + delta));
}

void TurnTowards(Transform& t, Vector3 direction, float maxDegrees, TurnMemo& memo) {
  direction.y = 0.0f;
  if (direction.sqrMagnitude() < 1e-8f) return;
  // Everything the turn reads: the world rotation is the parent's times the local one.
  const Transform* parent = t.parent();
  // The parent's rotation is part of the key because the same local rotation under a turned parent
  // is a different world heading.
  const Quaternion parentRotation = parent ? parent->rotation() : Quaternion::identity();
  if (memo.valid_ && memo.parented_ == (parent != nullptr) && SameBits(memo.localIn_, t.localRotation) &&
      SameBits(memo.directionX_, direction.x) && SameBits(memo.directionZ_, direction.z) &&
      SameBits(memo.maxDegrees_, maxDegrees) && (!parent || SameBits(memo.parentRotation_, parentRotation))) {
    t.localRotation = memo.localOut_;
    return;
  }
  memo.valid_ = true;
  memo.parented_ = parent != nullptr;
  memo.parentRotation_ = parentRotation;
  // Must be saved before the turn below, which overwrites the local rotation; `localOut_` is taken
  // after it.
  memo.localIn_ = t.localRotation;
  memo.directionX_ = direction.x;
  memo.directionZ_ = direction.z;
  memo.maxDegrees_ = maxDegrees;
  TurnTowards(t, direction, maxDegrees);
  memo.localOut_ = t.localRotation;
}

void FollowAtOffset(Transform& self, const Transform& target, Vector3 offset, float lookHeight) {
  Vector3 f = target.forward();
  f.y = 0.0f;
  // A target facing straight up or down has no ground heading, so the offset is applied along the
  // world axes.
  Quaternion heading = f.sqrMagnitude() < 1e-8f ? Quaternion::identity() : HeadingRotation(HeadingOf(f));
  const Vector3 focus = target.position() + Vector3{0.0f, lookHeight, 0.0f};
  self.SetPosition(target.position() + heading * offset);
  self.LookAt(focus);
}

const NavMeshSurface* GroundConstraint::Surface(const World& world) {
  if (!searched_) {
    surface_ = NavMeshSurface::Find(world);
    // Recorded apart from the result, so a scene with no surface is not searched again on every
    // call.
    searched_ = true;
  }
  return surface_.get();
}

float GroundConstraint::Fall(const World& world, Vector3 at, float gravity, float dt) {
  const NavMeshSurface* surface = Surface(world);
  const float ground = surface ? surface->grid.origin().y : at.y;
  int x = 0, z = 0;
  if (!surface || at.y <= ground || !surface->grid.CellOf(at, x, z)) {
    // Landing, or leaving the grid, clears the speed so the next fall starts from rest.
    fallSpeed_ = 0.0f;
    return at.y;
  }
  // Speed grows before the height drops: with gravity 10 and `dt` 0.1 the first call falls 0.1 and
  // the second 0.2.
  fallSpeed_ += std::max(0.0f, gravity) * dt;
  return std::max(ground, at.y - fallSpeed_ * dt);
}

Vector3 GroundConstraint::Step(const World& world, Vector3 from, Vector3 delta) {
  const NavMeshSurface* surface = Surface(world);
  if (!surface || !surface->grid.IsOnMesh(from)) return delta;
  const NavGrid& grid = surface->grid;
  // Only the end point is tested, so a step longer than a blocked strip can cross it.
  if (grid.IsOnMesh(from + delta)) return delta;
  const Vector3 alongX{delta.x, delta.y, 0.0f};
  // With no x movement this trial would test the starting point, succeed, and return a standstill
  // before z was tried. When both slides are possible, x wins.
  if (delta.x != 0.0f && grid.IsOnMesh(from + alongX)) return alongX;
  const Vector3 alongZ{0.0f, delta.y, delta.z};
  if (delta.z != 0.0f && grid.IsOnMesh(from + alongZ)) return alongZ;
  return {0.0f, delta.y, 0.0f};
}

}  // namespace platform

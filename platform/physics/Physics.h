#pragma once
// Colliders: the volumes other systems test against (formations read a unit's
// size from them, end points can be given trigger volumes). A collider is a
// component; every collider of the loaded scene is reachable with
// world().FindObjectsOfType<Collider>(). Trigger detection (OnTriggerEnter) builds
// on these volumes and their isTrigger flag.
//
// Bounds are world-space axis-aligned boxes. They follow the object's transform
// (position, rotation and scale) at the moment they are read; nothing is cached.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

// An axis-aligned box in world space, given by its centre and full size.
struct Bounds {
  Vector3 center;
  Vector3 size;

  constexpr Bounds() = default;
  constexpr Bounds(Vector3 c, Vector3 s) : center(c), size(s) {}
  static Bounds FromMinMax(Vector3 min, Vector3 max);

  Vector3 extents() const { return size * 0.5f; }
  Vector3 min() const { return center - extents(); }
  Vector3 max() const { return center + extents(); }
  // Both are inclusive of the faces.
  bool Contains(Vector3 point) const;
  bool Intersects(const Bounds& other) const;
  // Grows the box so that it holds `point`.
  void Encapsulate(Vector3 point);
  constexpr bool operator==(const Bounds&) const = default;
};

// Base of every collider. `center` is an offset in the object's local space.
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vector3 center;

  // The world-space box that holds the whole volume.
  virtual Bounds bounds() const = 0;
};

// A box of edge lengths `size` (local space, before the object's scale).
class BoxCollider final : public Behaviour<BoxCollider, Collider> {
 public:
  Vector3 size = Vector3::one();

  Bounds bounds() const override;
};

// A sphere of `radius`, scaled by the largest axis of the object's scale.
class SphereCollider final : public Behaviour<SphereCollider, Collider> {
 public:
  float radius = 0.5f;

  Bounds bounds() const override;
};

}  // namespace platform

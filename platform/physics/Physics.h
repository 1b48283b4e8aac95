#pragma once
// Colliders: the volumes other systems test against (formations read a unit's
// size from them, end points can be given trigger volumes). A collider is a
// component; every collider of the loaded scene is reachable with
// world().FindObjectsOfType<Collider>(). Trigger detection (OnTriggerEnter) builds
// on these volumes and their isTrigger flag.
//
// Bounds are world-space axis-aligned boxes. They follow the object's transform
// (position, rotation and scale) at the moment they are read; a collider keeps
// its last box with the pose and shape it came from and gives it again, bit for
// bit, while they have not changed. Colliders::Of(world) lists the enabled
// colliders without searching the scene.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

// An axis-aligned box in world space, given by its centre and full size.
struct Bounds {
  Vector3 center;
  Vector3 size;

  constexpr Bounds() = default;
  constexpr Bounds(Vector3 c, Vector3 s) : center(c), size(s) {}
  static Bounds FromMinMax(Vector3 min, Vector3 max) { return Bounds((min + max) * 0.5f, max - min); }

  Vector3 extents() const { return size * 0.5f; }
  Vector3 min() const { return center - extents(); }
  Vector3 max() const { return center + extents(); }
  // Both are inclusive of the faces.
  bool Contains(Vector3 point) const;
  bool Intersects(const Bounds& other) const;
  // Grows the box so that it holds `point`.
  void Encapsulate(Vector3 p) {
    Vector3 lo = min(), hi = max();
    lo = {p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z};
    hi = {hi.x < p.x ? p.x : hi.x, hi.y < p.y ? p.y : hi.y, hi.z < p.z ? p.z : hi.z};
    center = (lo + hi) * 0.5f;
    size = hi - lo;
  }
  constexpr bool operator==(const Bounds&) const = default;
};

// Base of every collider. `center` is an offset in the object's local space.
// A collider joins its world's registry (Colliders) when it is enabled and leaves
// it when disabled; a class derived from it that overrides OnEnable or OnDisable
// calls these.
class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}

  bool isTrigger = false;
  Vector3 center;

  // The world-space box that holds the whole volume.
  virtual Bounds bounds() const = 0;
  // A box that holds bounds() and may be larger, cheaper to compute: broad phases
  // test it before they ask for bounds().
  virtual Bounds looseBounds() const { return bounds(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

  // The last bounds and what they were computed from: the object's world pose and
  // the collider's own shape. Unchanged inputs give the same box without the math.
  struct BoundsCache {
    Vector3 position, scale, center, shape;
    Quaternion rotation;
    Bounds bounds;
    bool valid = false;
    // Bit for bit, so that a cached box is exactly the one the inputs would give.
    bool Matches(Vector3 p, Quaternion r, Vector3 s, Vector3 c, Vector3 sh) const {
      return valid && SameBits(p, position) && SameBits(r, rotation) && SameBits(s, scale) && SameBits(c, center) &&
             SameBits(sh, shape);
    }
    void Store(Vector3 p, Quaternion r, Vector3 s, Vector3 c, Vector3 sh, const Bounds& b) {
      position = p, rotation = r, scale = s, center = c, shape = sh, bounds = b, valid = true;
    }
  };
  mutable BoundsCache boundsCache_;

 private:
  friend class Colliders;
  // What the registry records of each collider, without a cast.
  virtual bool IsSphere() const { return false; }
  std::uint32_t registryIndex_ = 0xffffffffu;
};

// The colliders of a world that are enabled on objects active in the hierarchy,
// in the order the scene lists them (objects in creation order, then components in
// the order they were added) - the set World::FindObjectsOfType<Collider>() would
// return, kept up to date as colliders are enabled and disabled instead of
// searched for.
class Colliders {
 public:
  struct Entry {
    std::uint64_t object;  // the object's creation order
    std::uint64_t attach;  // the component's place among the object's
    Collider* collider;    // null for one that left since the last Settled()
    bool sphere;
  };

  static Colliders& Of(World& world);

  std::size_t count() const { return count_; }
  // Every registered collider, in order; valid until a collider is enabled or disabled.
  const std::vector<Entry>& Settled();

 private:
  friend class Collider;
  static constexpr std::uint32_t kNone = 0xffffffffu;
  static bool Before(const Entry& a, const Entry& b) { return a.object != b.object ? a.object < b.object : a.attach < b.attach; }
  void Add(Collider& c);
  void Remove(Collider& c);
  void Compact();

  std::vector<Entry> entries_;
  std::size_t count_ = 0;
  bool holes_ = false;
  bool unsorted_ = false;
};

// A box of edge lengths `size` (local space, before the object's scale).
class BoxCollider final : public Behaviour<BoxCollider, Collider> {
 public:
  Vector3 size = Vector3::one();

  Bounds bounds() const override;
  // The cube around the sphere that holds the rotated box.
  Bounds looseBounds() const override;
};

// A sphere of `radius`, scaled by the largest axis of the object's scale.
class SphereCollider final : public Behaviour<SphereCollider, Collider> {
 public:
  float radius = 0.5f;

  Bounds bounds() const override;

 private:
  bool IsSphere() const override { return true; }
};

}  // namespace platform

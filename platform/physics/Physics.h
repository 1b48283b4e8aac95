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

#include <cmath>
#include <cstdint>
#include <new>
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

namespace detail {
// The world box of a box collider: its eight corners (`center` +- `size` / 2,
// scaled by `s`, turned by `r`, moved by `p`) gathered one by one with
// Bounds::Encapsulate, starting from the centre. BoxBounds computes the three axes
// together and gives the same bits as the one-axis form.
Bounds BoxBoundsOneAxisAtATime(Vector3 p, Quaternion r, Vector3 s, Vector3 center, Vector3 size);
Bounds BoxBounds(Vector3 p, Quaternion r, Vector3 s, Vector3 center, Vector3 size);
// A cube that holds BoxBounds(p, r, s, center, size), and holds it also for any
// pose equal in value (a -0 for a +0): its centre `c` (the rotated centre) and
// half edge `half`, so that it holds the sphere the rotated corners lie in, with
// room for rounding. False, and the outputs untouched, when a value is not finite.
bool LooseBoxCube(const Vector3& p, const Quaternion& r, const Vector3& s, const Vector3& center, const Vector3& size,
                  Vector3& c, float& half);
// A larger cube that holds the same, cheaper: half edge `reach` around p itself,
// for any direction of r (only its norm counts).
inline bool LooseBoxReach(const Vector3& p, const Quaternion& r, const Vector3& s, const Vector3& center,
                          const Vector3& size, float& reach) {
  // Every corner lies within |s (|center| + |size| / 2)| of the origin before the
  // rotation; rotating by a quaternion of norm n stretches a vector by at most n^2.
  const float ax = std::fabs(s.x) * (std::fabs(center.x) + std::fabs(size.x) * 0.5f);
  const float ay = std::fabs(s.y) * (std::fabs(center.y) + std::fabs(size.y) * 0.5f);
  const float az = std::fabs(s.z) * (std::fabs(center.z) + std::fabs(size.z) * 0.5f);
  const float n2 = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
  const float stretch = std::fabs(n2 - 1.0f) < 1e-3f ? 1.01f : (1.0f + 2.0f * std::fabs(n2)) * 1.01f;
  float radius = std::sqrt(ax * ax + ay * ay + az * az) * stretch;
  // Room for rounding in the corner arithmetic.
  const float magnitude = std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z);
  radius += (magnitude + radius) * 1e-4f + 1e-4f;
  if (!std::isfinite(radius) || !std::isfinite(magnitude)) return false;
  reach = radius;
  return true;
}
}  // namespace detail

// Base of every collider. `center` is an offset in the object's local space.
// A collider joins its world's registry (Colliders) when it is enabled and leaves
// it when disabled; a class derived from it that overrides OnEnable or OnDisable
// calls these.
class Collider : public Component {
 public:
  Collider() = default;
  // The bounds cache starts empty.
  Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), sphere_(o.sphere_), center(o.center) {}

  bool isTrigger = false;

 private:
  // What the registry records of each collider, without a cast; set by SphereCollider.
  bool sphere_ = false;

 public:
  Vector3 center;

  // The world-space box that holds the whole volume.
  virtual Bounds bounds() const = 0;
  // A box that holds bounds() and may be larger, cheaper to compute: broad phases
  // test it before they ask for bounds().
  virtual Bounds looseBounds() const { return bounds(); }
  // A box as looseBounds() gives it (one that holds bounds()), as its corners, for
  // the object at world pose (p, r, s) given by the caller: values equal to the
  // object's world pose, though a +0 may be a -0. False when the collider has no
  // such form or a value is not finite; looseBounds() is the one to ask then.
  virtual bool LooseBoundsAt(const Vector3&, const Quaternion&, const Vector3&, Vector3&, Vector3&) const {
    return false;
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

  // The last bounds and what they were computed from: the object's world pose and
  // the collider's own shape. Unchanged inputs give the same box without the math.
  // A new cache holds nothing but `valid == false`; the rest is written by the
  // first Store and read only while `valid`.
  struct BoundsCache {
    struct Stored {
      Vector3 position, scale, center, shape;
      Quaternion rotation;
      Bounds bounds;
    };
    union {
      Stored stored;
    };
    bool valid = false;

    BoundsCache() {}
    // Bit for bit, so that a cached box is exactly the one the inputs would give.
    bool Matches(Vector3 p, Quaternion r, Vector3 s, Vector3 c, Vector3 sh) const {
      return valid && SameBits(p, stored.position) && SameBits(r, stored.rotation) && SameBits(s, stored.scale) &&
             SameBits(c, stored.center) && SameBits(sh, stored.shape);
    }
    const Bounds& bounds() const { return stored.bounds; }
    void Store(Vector3 p, Quaternion r, Vector3 s, Vector3 c, Vector3 sh, const Bounds& b) {
      ::new (&stored) Stored{p, s, c, sh, r, b};
      valid = true;
    }
  };
  mutable BoundsCache boundsCache_;

 private:
  friend class Colliders;
  friend class SphereCollider;
  std::uint32_t registryIndex_ = 0xffffffffu;  // place in the registry's list
};

// The colliders of a world that are enabled on objects active in the hierarchy,
// in the order the scene lists them (objects in creation order, then components in
// the order they were added) - the set World::FindObjectsOfType<Collider>() would
// return, kept up to date as colliders are enabled and disabled instead of
// searched for.
//
// Cost: enabling a collider appends it (new objects come last in creation order,
// so the list stays in order without a sort); disabling one leaves a hole. Holes
// are closed and a list that went out of order is sorted when it is next read,
// and without a reader when the list runs out of room with more holes than
// colliders; when the last collider leaves the list is emptied at once.
class Colliders {
 public:
  struct Entry {
    Collider* collider;  // null for one that left since the last Settled()
    bool sphere;
  };

  static Colliders& Of(World& world);

  std::size_t count() const { return entries_.size() - holes_; }
  // Every registered collider, in order; valid until a collider is enabled or disabled.
  const std::vector<Entry>& Settled();

 private:
  friend class Collider;
  static constexpr std::uint32_t kNone = 0xffffffffu;
  // Scene order: objects by creation, then components by attach order.
  static bool InOrder(const Entry& a, const Entry& b);
  static Colliders& Find(World& world);
  // Adding: Collider::OnEnable appends when that keeps the list in order and
  // needs no lookup or room; Join does the rest.
  [[gnu::always_inline]] inline void Append(Collider& c, std::uint64_t object);
  [[gnu::noinline]] static void Join(Collider& c);
  [[gnu::noinline]] static void Leave(Collider& c);
  void Remove(Collider& c);
  void MakeRoom();
  void Compact();  // RemoveHoles, then Reindex
  void RemoveHoles();
  void Reindex();

  std::vector<Entry> entries_;
  // While !unsorted_, entries_ is in order and no entry's object was made after
  // this one (the object of the collider added last).
  std::uint64_t lastObject_ = 0;
  std::size_t holes_ = 0;  // null entries in entries_
  bool unsorted_ = false;
};

// A box of edge lengths `size` (local space, before the object's scale).
class BoxCollider final : public Behaviour<BoxCollider, Collider> {
 public:
  Vector3 size = Vector3::one();

  Bounds bounds() const override;
  // The cube around the sphere that holds the rotated box.
  Bounds looseBounds() const override;
  bool LooseBoundsAt(const Vector3& p, const Quaternion& r, const Vector3& s, Vector3& lo, Vector3& hi) const override;
};

// A sphere of `radius`, scaled by the largest axis of the object's scale.
class SphereCollider final : public Behaviour<SphereCollider, Collider> {
 public:
  SphereCollider() { sphere_ = true; }

  float radius = 0.5f;

  Bounds bounds() const override;
};

}  // namespace platform

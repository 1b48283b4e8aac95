#pragma once
// A scene object's position, rotation, scale and place in the hierarchy. Every
// scene object has exactly one, as its first component; it cannot be removed.
// Positions and rotations are world values unless the name says local.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

enum class Space { World, Self };

namespace detail {
// Under a parent whose world pose is the identity (position +0, rotation (+0, +0,
// +0, 1), scale 1, bit for bit), the general formulas of Transform give their
// input back bit for bit whenever every component of it is finite and none is -0:
// scaling by 1 and subtracting or adding +0 are exact, and rotating by the
// identity adds only zeros, which leave a finite non-zero value as it is and a +0
// as +0 (only a -0 could turn into +0). Such values skip the arithmetic.
[[gnu::always_inline]] inline bool PassesUnchanged(float v) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  return bits != 0x80000000u && (bits & 0x7f800000u) != 0x7f800000u;
}
[[gnu::always_inline]] inline bool PassesUnchanged(Vector3 v) {
  return PassesUnchanged(v.x) && PassesUnchanged(v.y) && PassesUnchanged(v.z);
}
[[gnu::always_inline]] inline bool PassesUnchanged(Quaternion q) {
  return PassesUnchanged(q.x) && PassesUnchanged(q.y) && PassesUnchanged(q.z) && PassesUnchanged(q.w);
}
// True only if no component is infinite or not a number (either makes the sum
// infinite or not a number, and s - s is +0 for a finite s only); false too for
// finite components whose sum overflows.
[[gnu::always_inline]] inline bool SurelyFinite(Vector3 v) {
  const float sum = v.x + v.y + v.z;
  return sum - sum == 0.0f;
}
}  // namespace detail

class Transform final : public Behaviour<Transform> {
 public:
  Transform() = default;
  Transform(const Transform& o)
      : Behaviour<Transform>(o), localPosition(o.localPosition), localRotation(o.localRotation), localScale(o.localScale) {}

  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale = Vector3::one();

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { localRotation = Quaternion::Euler(deg); }
  // SetPosition(p), then SetRotation(q), asking for the parent's pose once.
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  Vector3 lossyScale() const;
  // position(), rotation() and lossyScale() in one walk up the hierarchy, with the
  // same results.
  void GetWorldPose(Vector3& position, Quaternion& rotation, Vector3& lossyScale) const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  // Moves by an offset, in world axes or the object's own axes.
  void Translate(Vector3 offset, Space space = Space::Self);
  // Rotates by Euler angles (degrees), about the object's own axes or the world's.
  void Rotate(Vector3 eulerDeg, Space space = Space::Self);
  void Rotate(Vector3 axis, float angleDeg, Space space = Space::Self);
  // Turns the forward axis toward a point, keeping up as close to `worldUp` as possible.
  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }

  Transform* parent() const { return parent_; }
  // Keeps the world position and rotation when `worldPositionStays`.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t childCount() const { return children().size(); }
  Transform* GetChild(std::size_t index) const {
    const auto& list = children();
    return index < list.size() ? list[index] : nullptr;
  }
  const std::vector<Transform*>& children() const {
    if (childrenStale_) [[unlikely]]
      DropDetached();
    return children_;
  }
  // A direct or deeper child by "/"-separated path of names relative to this one;
  // inactive children are found too.
  Transform* Find(std::string_view path) const;
  Transform& root();
  bool IsChildOf(const Transform& other) const;

 private:
  friend class World;
  friend class GameObject;
  // The world pose and what it was computed from (this transform's local values,
  // bit for bit, and the parent's pose by its stamp). Reading the pose of an
  // unchanged hierarchy compares instead of computing; the result is the same.
  struct PoseCache {
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale;
    std::uint64_t parentStamp = 0;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    std::uint64_t stamp = 0;  // 0: not computed
  };
  const PoseCache& Pose() const;

  // A parent's world pose as its children's setters convert through it: the
  // identity test, the inverse rotation and scale, and the last world position and
  // rotation converted under it (children placed at one point convert it once). An
  // entry is keyed by the bits of the pose alone, so what it holds is right for any
  // transform with that pose and never goes stale; a parent whose pose changes
  // stops matching, and its entry is filled afresh. Every conversion gives what the
  // general formulas give, bit for bit.
  struct ChildSpace {
    enum Point : std::uint8_t {
      kNoPoint,
      kPoint,          // pointWorld and pointLocal
      kPointBack,      // and pointBack
      kPointBackKept,  // and pointBack passes the identity pose unchanged
    };
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    bool identity = true;
    Point point = kNoPoint;
    bool hasRotation = false;
    Quaternion inverseRotation{-0.0f, -0.0f, -0.0f, 1.0f};  // Quaternion::Inverse(rotation)
    Vector3 inverseScale = Vector3::one();                   // each component's safe inverse
    // pointLocal is the local position of pointWorld, pointBack the world position of pointLocal.
    Vector3 pointWorld, pointLocal, pointBack;
    Quaternion rotationWorld, rotationLocal;

    bool Holds(const Vector3& p, const Quaternion& r, const Vector3& s) const {
      return (BitDifference(position, p) | BitDifference(rotation, r) | BitDifference(scale, s)) == 0;
    }
    void Reset(const Vector3& p, const Quaternion& r, const Vector3& s);
    // The parent's InverseTransformPoint.
    Vector3 ToLocal(Vector3 world) const {
      if (identity && detail::PassesUnchanged(world)) return world;
      const Vector3 local = inverseRotation * (world - position);
      return {local.x * inverseScale.x, local.y * inverseScale.y, local.z * inverseScale.z};
    }
    // The world position of a child at `local`.
    Vector3 ToWorld(Vector3 local) const {
      if (identity && detail::PassesUnchanged(local)) return local;
      return position + rotation * Vector3::Scale(scale, local);
    }
    Quaternion ToLocal(Quaternion world) const {
      if (identity && detail::PassesUnchanged(world)) return world.normalized();
      return (inverseRotation * world).normalized();
    }
    // As the above, remembering the last conversion, into `out`.
    void PointToLocal(Vector3 world, Vector3& out) {
      if (point != kNoPoint && SameBits(world, pointWorld)) [[likely]]
        out = pointLocal;
      else
        RememberPoint(world, out);
    }
    void RotationToLocal(Quaternion world, Quaternion& out) {
      if (hasRotation && SameBits(world, rotationWorld)) [[likely]]
        out = rotationLocal;
      else
        RememberRotation(world, out);
    }
    Vector3 PointToWorld(Vector3 local);
    void RememberPoint(Vector3 world, Vector3& out);
    void RememberRotation(Quaternion world, Quaternion& out);
  };
  // The entries of the last few poses converted through, the latest first, so that
  // setters alternating between parents keep their conversions.
  static constexpr std::size_t kChildSpaces = 4;
  static ChildSpace childSpaces_[kChildSpaces];
  // The entry for this transform's world pose.
  ChildSpace& SpaceForChildren() const {
    ChildSpace& s = childSpaces_[0];
    if (!parent_ && s.Holds(localPosition, localRotation, localScale)) [[likely]]
      return s;
    return FindSpaceForChildren();
  }
  ChildSpace& FindSpaceForChildren() const;
  void TranslateInWorld(ChildSpace& s, const Vector3& offset);
  void TranslateSlow(Vector3 offset, Space space);
  // The parent's world pose is the identity, bit for bit (see Transform.cpp).
  bool UnderIdentityPose() const;

  // Children destroyed by the world's end-of-frame pass leave their parent's list
  // in one sweep instead of one erase each: each is marked as detached from this
  // parent, and the list drops the marked ones before it is next read (and before
  // their memory is released). Every reader sees the list as if each had been
  // erased when it was destroyed.
  void DetachDestroyed(Transform& child) {
    child.detachedFrom_ = this;
    childrenStale_ = true;
  }
  void DropDetached() const;

  Transform* parent_ = nullptr;
  mutable std::vector<Transform*> children_;
  Transform* detachedFrom_ = nullptr;
  mutable bool childrenStale_ = false;
  mutable PoseCache pose_;
};

inline void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  if (!parent_) {
    localPosition = p;
    localRotation = q;
    return;
  }
  // Setting the position leaves the parent's pose as it is.
  ChildSpace& s = parent_->SpaceForChildren();
  s.PointToLocal(p, localPosition);
  s.RotationToLocal(q, localRotation);
}

inline void Transform::Translate(Vector3 offset, Space space) {
  if (space == Space::World && parent_) {
    ChildSpace& s = parent_->SpaceForChildren();
    // Moving a child placed at the remembered point under the identity pose: its
    // world position passes unchanged and has no -0, so neither has the sum, and a
    // finite sum passes back unchanged.
    if (s.point == ChildSpace::kPointBackKept && SameBits(localPosition, s.pointLocal)) [[likely]] {
      localPosition = s.pointBack + offset;
      if (!detail::SurelyFinite(localPosition)) [[unlikely]]
        localPosition = s.ToLocal(s.pointBack + offset);
      return;
    }
    TranslateInWorld(s, offset);
    return;
  }
  TranslateSlow(offset, space);
}

}  // namespace platform

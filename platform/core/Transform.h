#pragma once
// A scene object's position, rotation, scale and place in the hierarchy. Every
// scene object has exactly one, as its first component; it cannot be removed.
// Positions and rotations are world values unless the name says local.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

enum class Space { World, Self };

namespace detail {
// The identity pose, bit for bit: position +0, rotation (+0, +0, +0, 1), scale 1.
[[gnu::always_inline]] inline bool IsIdentityPose(const Vector3& p, const Quaternion& r, const Vector3& s) {
  static constexpr Vector3 kZero{0.0f, 0.0f, 0.0f};
  static constexpr Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};
  static constexpr Vector3 kOne{1.0f, 1.0f, 1.0f};
  return (BitDifference(p, kZero) | BitDifference(r, kIdentity) | BitDifference(s, kOne)) == 0;
}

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
// The lanes version: the first three lanes pass unchanged (the last is not looked at).
[[gnu::always_inline]] inline bool PassesUnchanged(lanes::Floats v) {
  constexpr lanes::Bits kNegativeZero{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  return lanes::AllSet(((lanes::BitsOf(v) != kNegativeZero) & lanes::Finite(v)) | lanes::kLast);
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
  // Only the stamp is set on construction: every other member is read only once
  // the stamp says the pose was computed, which writes them all first.
  template <class T>
  union Unset {
    constexpr Unset() {}
    constexpr Unset(const T& v) : value(v) {}
    T value;
  };
  struct PoseCache {
    Unset<Vector3> localPosition;
    Unset<Quaternion> localRotation;
    Unset<Vector3> localScale;
    Unset<std::uint64_t> parentStamp;
    Unset<Vector3> position;
    Unset<Quaternion> rotation;
    Unset<Vector3> scale;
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
  struct alignas(16) ChildSpace {
    enum Point : std::uint8_t {
      kNoPoint,
      kPoint,          // pointWorld and pointLocal
      kPointBack,      // and pointBack
      kPointBackKept,  // and pointBack passes the identity pose unchanged
    };
    // The pose's bits as a root transform's fields lie from localPosition on, then
    // a null parent: a root parent has this pose when its 48 bytes there equal these.
    lanes::Bits key[3];
    // The last world position and rotation converted and what they gave (the
    // last lane of a position +0 where it is read), and all lanes of
    // `remembersBoth` set while both conversions are at hand.
    lanes::Floats pointWorld, pointLocal;
    lanes::Floats rotationWorld, rotationLocal;
    lanes::Bits remembersBoth;
    lanes::Floats pointBack;  // the world position of pointLocal; +0 in the last lane
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    Quaternion inverseRotation{-0.0f, -0.0f, -0.0f, 1.0f};  // Quaternion::Inverse(rotation)
    Vector3 inverseScale = Vector3::one();                   // each component's safe inverse
    // The pose for lane arithmetic: position, scale, inverse scale, the rotation's
    // w in every lane, and its axis part (and the inverse's) in the orders a cross
    // product takes.
    lanes::Floats positionLanes, scaleLanes, inverseScaleLanes, rotationW;
    lanes::Floats axisYZX, axisZXY, inverseAxisYZX, inverseAxisZXY;
    bool identity = true;
    Point point = kNoPoint;
    bool hasRotation = false;

    constexpr ChildSpace();
    bool Holds(const Vector3& p, const Quaternion& r, const Vector3& s) const {
      return (BitDifference(position, p) | BitDifference(rotation, r) | BitDifference(scale, s)) == 0;
    }
    void Reset(const Vector3& p, const Quaternion& r, const Vector3& s);
    // The lanes of `v` are pointLocal's (the last lane is not looked at).
    [[gnu::always_inline]] lanes::Bits AtPointLocal(lanes::Bits v) const {
      return (v == lanes::BitsOf(pointLocal)) | lanes::kLast;
    }
    // The parent's InverseTransformPoint, and the world position of a child at
    // `local`, in lanes (the last lane of the input +0; Transform.cpp only).
    inline lanes::Floats ToLocal(lanes::Floats world) const;
    inline lanes::Floats ToWorld(lanes::Floats local) const;
    Quaternion ToLocal(Quaternion world) const;
    // As the above, remembering the last conversion, into `out` (Transform.cpp only).
    inline void PointToLocal(const Vector3& world, Vector3& out);
    inline void RotationToLocal(const Quaternion& world, Quaternion& out);
    // (Transform.cpp only.)
    inline lanes::Floats PointToWorld(const Vector3& local);
    inline void RememberPoint(const Vector3& world, Vector3& out);
    inline void RememberRotation(const Quaternion& world, Quaternion& out);
    void NoteBoth() { remembersBoth = point != kNoPoint && hasRotation ? ~lanes::Bits{} : lanes::Bits{}; }
  };
  // The entries of the last few poses converted through, the latest first, so that
  // setters alternating between parents keep their conversions.
  static constexpr std::size_t kChildSpaces = 4;
  static ChildSpace childSpaces_[kChildSpaces];
  // Where localPosition lies in a transform; localRotation, localScale and parent_
  // follow it without a gap, so that 48 bytes from there hold a transform's local
  // pose and whether it has a parent (see PoseMatch).
  static std::size_t PoseOffset();
  const unsigned char* PoseBytes() const { return reinterpret_cast<const unsigned char*>(this) + PoseOffset(); }
  unsigned char* PoseBytes() { return reinterpret_cast<unsigned char*>(this) + PoseOffset(); }
  // Lanes all set when this transform is a root whose pose is entry `s`'s.
  [[gnu::always_inline]] lanes::Bits PoseMatch(const ChildSpace& s) const {
    const unsigned char* b = PoseBytes();
    return (lanes::Load(b) == s.key[0]) & (lanes::Load(b + 16) == s.key[1]) &
           (lanes::Load(b + 32) == s.key[2]);
  }
  // The entry for this transform's world pose.
  ChildSpace& SpaceForChildren() const {
    ChildSpace& s = childSpaces_[0];
    if (lanes::AllSet(PoseMatch(s))) [[likely]]
      return s;
    return FindSpaceForChildren();
  }
  ChildSpace& FindSpaceForChildren() const;
  // SetPositionAndRotation under a parent, whose pose is the first entry's if
  // `held` (the inputs in lanes).
  void SetPositionAndRotationIn(lanes::Floats p, lanes::Floats q, bool held);
  // Translate in world axes under a parent, whose pose is the first entry's if
  // `held` (the offset in lanes).
  void TranslateInWorld(lanes::Floats offset, bool held);
  void TranslateSlow(lanes::Floats offset, Space space);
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline std::size_t Transform::PoseOffset() {
  constexpr std::size_t at = offsetof(Transform, localPosition);
  static_assert(offsetof(Transform, localRotation) == at + sizeof(Vector3) &&
                offsetof(Transform, localScale) == at + sizeof(Vector3) + sizeof(Quaternion) &&
                offsetof(Transform, parent_) == at + 2 * sizeof(Vector3) + sizeof(Quaternion) &&
                sizeof(Transform*) == 8);
  return at;
}
#pragma GCC diagnostic pop

constexpr Transform::ChildSpace::ChildSpace()
    : key{{0, 0, 0, 0},
          {0, 0, std::bit_cast<std::int32_t>(1.0f), std::bit_cast<std::int32_t>(1.0f)},
          {std::bit_cast<std::int32_t>(1.0f), std::bit_cast<std::int32_t>(1.0f), 0, 0}},
      pointWorld{},
      pointLocal{},
      rotationWorld{},
      rotationLocal{},
      remembersBoth{},
      pointBack{},
      positionLanes{},
      scaleLanes{1.0f, 1.0f, 1.0f, 1.0f},
      inverseScaleLanes{1.0f, 1.0f, 1.0f, 1.0f},
      rotationW{1.0f, 1.0f, 1.0f, 1.0f},
      axisYZX{},
      axisZXY{},
      inverseAxisYZX{-0.0f, -0.0f, -0.0f, 0.0f},
      inverseAxisZXY{-0.0f, -0.0f, -0.0f, 0.0f} {}

// Placing a unit: a child set to the world point and rotation last set under the
// same parent pose takes the remembered local values (one test of the parent's
// pose and both inputs).
[[gnu::always_inline]] inline void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  Transform* const up = parent_;
  if (!up) {
    localPosition = p;
    localRotation = q;
    return;
  }
  ChildSpace& s = childSpaces_[0];
  const lanes::Bits pose = up->PoseMatch(s);
  const lanes::Floats at = lanes::From(p), turn = lanes::From(q);
  const lanes::Bits same = pose & s.remembersBoth & (lanes::BitsOf(at) == lanes::BitsOf(s.pointWorld)) &
                           (lanes::BitsOf(turn) == lanes::BitsOf(s.rotationWorld));
  if (lanes::AllSet(same)) [[likely]] {
    // The local position (and a lane over the rotation's x), then the rotation.
    std::memcpy(PoseBytes(), &s.pointLocal, sizeof s.pointLocal);
    std::memcpy(PoseBytes() + sizeof(Vector3), &s.rotationLocal, sizeof s.rotationLocal);
    return;
  }
  SetPositionAndRotationIn(at, turn, lanes::AllSet(pose));
}

[[gnu::always_inline]] inline void Transform::Translate(Vector3 offset, Space space) {
  Transform* const up = parent_;
  const lanes::Floats by = lanes::From(offset);
  if (space == Space::World && up) [[likely]] {
    ChildSpace& s = childSpaces_[0];
    const lanes::Bits pose = up->PoseMatch(s);
    if (s.point == ChildSpace::kPointBackKept) {
      // Moving a child placed at the remembered point under the identity pose: its
      // world position passes unchanged and has no -0, so neither has the sum, and
      // a finite sum passes back unchanged.
      const lanes::Floats moved = s.pointBack + by;
      if (lanes::AllSet(pose & s.AtPointLocal(lanes::Load(PoseBytes())) & lanes::Finite(moved))) [[likely]] {
        localPosition = lanes::ToVector3(moved);
        return;
      }
    }
    TranslateInWorld(by, lanes::AllSet(pose));
    return;
  }
  TranslateSlow(by, space);
}

}  // namespace platform

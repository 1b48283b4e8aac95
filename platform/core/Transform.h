#pragma once
// A scene object's position, rotation, scale and place in the hierarchy. Every
// scene object has exactly one, as its first component; it cannot be removed.
// Positions and rotations are world values unless the name says local.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

enum class Space { World, Self };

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

}  // namespace platform

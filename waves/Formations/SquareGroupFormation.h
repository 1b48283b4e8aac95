#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "waves/Formations/IFormation.h"

namespace platform {
class Collider;
}

namespace Skirmora::Formations {

// A square grid in the horizontal plane, centred on the start point: ceil(sqrt n)
// columns along x, as many rows along z as needed, row by row from the lowest z,
// each row from the lowest x (32-bit float arithmetic throughout). The spacing
// is 1.15 times the x and z size of the unit's collider bounds. A unit without a
// collider is spaced 1 unit apart on x and z, with a warning the first time for
// each unit name (units of one template share a name). A group size below 1
// gives no offsets.
//
// Groups of one template usually come out alike. The formation remembers the last
// grid it laid out and the last box collider it measured (the inputs of its
// bounds, bit for bit, and the size they gave), and copies what it remembers when
// the inputs are the same: the same offsets as working them out, without the
// arithmetic.
class SquareGroupFormation final : public platform::Behaviour<SquareGroupFormation>, public IFormation {
 public:
  SquareGroupFormation() = default;
  // A copy remembers nothing.
  SquareGroupFormation(const SquareGroupFormation& o) : Behaviour(o) {}

  using IFormation::MakeFormation;
  void MakeFormation(platform::GameObject& gameObject, int groupSize, std::vector<platform::Vector3>& offsets) override;

 private:
  // The x and z spacing for `gameObject`'s units; false when it has no collider.
  bool Spacing(platform::GameObject& gameObject, float& spacingX, float& spacingZ);
  // The first collider of `gameObject`, as GameObject::GetComponent<Collider> finds it.
  const platform::Collider* FindCollider(platform::GameObject& gameObject);
  static void LayOut(int groupSize, float spacingX, float spacingZ, std::vector<platform::Vector3>& offsets);

  std::vector<std::string> warnedWithoutCollider;

  // Component types found not to be colliders (searched by the address of their
  // type_info; a miss only means asking dynamic_cast).
  static constexpr std::size_t kKnownTypes = 8;
  const std::type_info* notColliders_[kKnownTypes] = {};
  std::size_t notColliderCount_ = 0;
  std::vector<platform::Component*> components_;

  struct MeasuredBox {
    platform::Vector3 position, scale, center, size;
    platform::Quaternion rotation;
    platform::Vector3 boundsSize;
  };
  bool boxMeasured_ = false;
  MeasuredBox box_{};

  bool laidOut_ = false;
  int laidOutSize_ = 0;
  float laidOutX_ = 0.0f, laidOutZ_ = 0.0f;
  std::vector<platform::Vector3> laidOutOffsets_;
};

}  // namespace Skirmora::Formations

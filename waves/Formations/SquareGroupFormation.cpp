/*
 * Places a group on a centred grid whose spacing comes from the unit's collider. MakeFormation
 * asks Spacing for the two distances, which finds the collider through FindCollider, and then
 * either copies the remembered grid or has LayOut compute one. Both memories, the measured box and
 * the last grid, are keyed by their inputs, so a moved unit or a changed size is measured or laid
 * out afresh.
 */
#include "waves/Formations/SquareGroupFormation.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/core/World.h"

namespace Skirmora::Formations {

using platform::Vector3;

const platform::Collider* SquareGroupFormation::FindCollider(platform::GameObject& gameObject) {
  components_.clear();
  gameObject.AppendComponents(components_);
  for (platform::Component* c : components_) {
    // The exact type is compared by address first, which spares the common types a dynamic_cast.
    const std::type_info* type = &typeid(*c);
    if (type == &typeid(platform::BoxCollider)) return static_cast<const platform::BoxCollider*>(c);
    if (type == &typeid(platform::Transform) ||
        std::find(notColliders_, notColliders_ + notColliderCount_, type) != notColliders_ + notColliderCount_)
      continue;
    if (const auto* collider = dynamic_cast<const platform::Collider*>(c)) return collider;
    // Only types that failed the cast are remembered; once the table is full, further types are
    // simply cast every time.
    if (notColliderCount_ < kKnownTypes) notColliders_[notColliderCount_++] = type;
  }
  return nullptr;
}

bool SquareGroupFormation::Spacing(platform::GameObject& gameObject, float& spacingX, float& spacingZ) {
  const platform::Collider* collider = FindCollider(gameObject);
  // The outputs stay untouched here, so the caller's defaults of 1 remain in force.
  if (!collider) return false;
  Vector3 size;
  if (typeid(*collider) == typeid(platform::BoxCollider)) {
    // The inputs BoxCollider::bounds works from.
    const auto& box = static_cast<const platform::BoxCollider&>(*collider);
    MeasuredBox now;
    box.gameObject().transform().GetWorldPose(now.position, now.rotation, now.scale);
    now.center = box.center;
    now.size = box.size;
    const std::uint64_t differ = platform::BitDifference(now.position, box_.position) |
                                 platform::BitDifference(now.rotation, box_.rotation) |
                                 platform::BitDifference(now.scale, box_.scale) |
                                 platform::BitDifference(now.center, box_.center) |
                                 platform::BitDifference(now.size, box_.size);
    // Bitwise equality is stricter than ==: 0 and -0 count as different, which costs one new
    // measurement but never reuses a size from other inputs.
    if (boxMeasured_ && differ == 0) {
      size = box_.boundsSize;
    } else {
      size = box.bounds().size;
      now.boundsSize = size;
      box_ = now;
      boxMeasured_ = true;
    }
  } else {
    // Other collider kinds are measured on every call, since box_ records the inputs of a box
    // only.
    size = collider->bounds().size;
  }
  spacingX = size.x * 1.15f;
  spacingZ = size.z * 1.15f;
  return true;
}

// Needs groupSize of at least 1, as 0 would divide by zero columns. Five units with both spacings
// 2 give ceil(2.24) = 3 columns and ceil(5 / 3) = 2 rows: x is -2, 0, 2 and z is -1, 1. That makes
// six places, one more than there are units.
void SquareGroupFormation::LayOut(int groupSize, float spacingX, float spacingZ, std::vector<Vector3>& offsets) {
  const float n = static_cast<float>(groupSize);
  const float columns = std::ceil(std::sqrt(n));
  const float rows = std::ceil(n / columns);
  const float x0 = (columns - 1.0f) * -0.5f * spacingX;
  const float z0 = (rows - 1.0f) * -0.5f * spacingZ;
  const int rowCount = static_cast<int>(rows), columnCount = static_cast<int>(columns);
  // Every place is written below, so a warm list of the same length is reused as it is.
  offsets.resize(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(columnCount));
  // The first row works out the x of every column; the others take them from it.
  // (Row 0 adds spacingZ * 0 as every row does: it turns a z0 of -0 into +0.)
  const auto rowZ = [&](int r) { return z0 + spacingZ * static_cast<float>(r); };
  Vector3* const first = offsets.data();
  const float firstZ = rowZ(0);
  for (int c = 0; c < columnCount; ++c) first[c] = Vector3{x0 + spacingX * static_cast<float>(c), 0.0f, firstZ};
  Vector3* place = first + columnCount;
  for (int r = 1; r < rowCount; ++r) {
    const float z = rowZ(r);
    for (int c = 0; c < columnCount; ++c, ++place) *place = Vector3{first[c].x, 0.0f, z};
  }
}

void SquareGroupFormation::MakeFormation(platform::GameObject& gameObject, int groupSize, std::vector<Vector3>& offsets) {
  if (groupSize < 1) {
    offsets.clear();
    return;
  }

  float spacingX = 1.0f, spacingZ = 1.0f;
  // The list of names is searched only when there is no collider, and the name is added before
  // warning so that later groups stay silent.
  if (!Spacing(gameObject, spacingX, spacingZ) &&
      std::find(warnedWithoutCollider.begin(), warnedWithoutCollider.end(), gameObject.name) ==
          warnedWithoutCollider.end()) {
    warnedWithoutCollider.push_back(gameObject.name);
    world().log().Warning("SquareGroupFormation: '" + gameObject.name +
                          "' has no collider; its group is spaced 1 unit apart");
  }

  if (laidOut_ && laidOutSize_ == groupSize &&
      (platform::BitDifference(spacingX, laidOutX_) | platform::BitDifference(spacingZ, laidOutZ_)) == 0) {
    offsets.assign(laidOutOffsets_.begin(), laidOutOffsets_.end());
    return;
  }
  LayOut(groupSize, spacingX, spacingZ, offsets);
  // A separate copy is kept because the caller owns `offsets` and may change it before the next
  // group.
  laidOutOffsets_.assign(offsets.begin(), offsets.end());
  laidOut_ = true;
  laidOutSize_ = groupSize;
  laidOutX_ = spacingX;
  laidOutZ_ = spacingZ;
}

}  // namespace Skirmora::Formations

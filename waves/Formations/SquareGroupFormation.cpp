#include "waves/Formations/SquareGroupFormation.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/core/World.h"

namespace Skirmora::Formations {

using platform::Vector3;

void SquareGroupFormation::MakeFormation(platform::GameObject& gameObject, int groupSize, std::vector<Vector3>& offsets) {
  if (groupSize < 1) {
    offsets.clear();
    return;
  }

  const float n = static_cast<float>(groupSize);
  const float columns = std::ceil(std::sqrt(n));
  const float rows = std::ceil(n / columns);

  float spacingX = 1.0f, spacingZ = 1.0f;
  if (const platform::Collider* collider = gameObject.GetComponent<platform::Collider>()) {
    const Vector3 size = collider->bounds().size;
    spacingX = size.x * 1.15f;
    spacingZ = size.z * 1.15f;
  } else if (std::find(warnedWithoutCollider.begin(), warnedWithoutCollider.end(), gameObject.name) ==
             warnedWithoutCollider.end()) {
    warnedWithoutCollider.push_back(gameObject.name);
    world().log().Warning("SquareGroupFormation: '" + gameObject.name +
                          "' has no collider; its group is spaced 1 unit apart");
  }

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

}  // namespace Skirmora::Formations

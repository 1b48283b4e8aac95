#include "waves/Formations/SquareGroupFormation.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/core/World.h"

namespace Skirmora::Formations {

using platform::Vector3;

void SquareGroupFormation::MakeFormation(platform::GameObject& gameObject, int groupSize, std::vector<Vector3>& offsets) {
  offsets.clear();
  if (groupSize < 1) return;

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
  offsets.reserve(static_cast<std::size_t>(rowCount * columnCount));
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; c < columnCount; ++c)
      offsets.push_back({x0 + spacingX * static_cast<float>(c), 0.0f, z0 + spacingZ * static_cast<float>(r)});
}

}  // namespace Skirmora::Formations

/*
 * Keeps its object above the target with a fixed world rotation, so the map does not turn when the
 * target does; only the target's position is read.
 */
#include "platform/kit/Minimap.h"

#include "platform/core/GameObject.h"

namespace platform {

void Minimap::Update() {
  if (!target) return;
  const Vector3 p = target->transform().position();
  transform().SetPosition({p.x, p.y + height, p.z});
  transform().SetRotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));
}

const FieldTable* Minimap::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(Minimap, target),
      PLATFORM_FIELD(Minimap, height),
  }};
  return &table;
}

}  // namespace platform

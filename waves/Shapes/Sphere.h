#pragma once

#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace Skirmora::Shapes {

// A sphere around a transform's world position; points keep at least
// `minDistanceFromCenter` from the centre.
struct Sphere {
  platform::Ref<platform::Transform> transform;
  float radius = 0.0f;
  float minDistanceFromCenter = 0.0f;
};

}  // namespace Skirmora::Shapes

#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace Skirmora::Shapes {

// A box around a transform's world position, aligned with the world axes (the
// transform's rotation and scale are not used). `size` and
// `minDistanceFromCenter` are full edge lengths: points are kept out of the inner
// box.
struct Box {
  platform::Ref<platform::Transform> transform;
  platform::Vector3 size;
  platform::Vector3 minDistanceFromCenter;
};

}  // namespace Skirmora::Shapes

#pragma once

#include "platform/core/Math.h"

namespace Skirmora::StartPoints {

// Where the next group of enemies appears, in world space.
class IStartPoint {
 public:
  virtual ~IStartPoint() = default;
  virtual platform::Vector3 GetPoint() = 0;
};

}  // namespace Skirmora::StartPoints

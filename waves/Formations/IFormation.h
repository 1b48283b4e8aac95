#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace Skirmora::Formations {

// Turns a group size into position offsets (world axes) for the units of one
// group: offset i goes to the group's i-th unit. `gameObject` is the group's
// first unit, already placed at the start point. At least `groupSize` offsets
// come back for a group size of 1 or more; callers ignore any beyond.
class IFormation {
 public:
  virtual ~IFormation() = default;
  virtual std::vector<platform::Vector3> MakeFormation(platform::GameObject& gameObject, int groupSize) = 0;
};

}  // namespace Skirmora::Formations

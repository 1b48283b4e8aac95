#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace Skirmora::Formations {

// Turns a group size into position offsets (world axes) for the units of one
// group: offset i goes to the group's i-th unit. `gameObject` is the group's
// first unit, already placed at the start point. At least `groupSize` offsets
// come back for a group size of 1 or more; callers ignore any beyond.
//
// The filling form replaces the contents of `offsets`, a list the caller keeps
// across groups, so a warm list places a group without allocating. The
// returning form is the same offsets in a fresh list.
class IFormation {
 public:
  virtual ~IFormation() = default;
  virtual void MakeFormation(platform::GameObject& gameObject, int groupSize,
                             std::vector<platform::Vector3>& offsets) = 0;
  std::vector<platform::Vector3> MakeFormation(platform::GameObject& gameObject, int groupSize) {
    std::vector<platform::Vector3> offsets;
    MakeFormation(gameObject, groupSize, offsets);
    return offsets;
  }
};

}  // namespace Skirmora::Formations

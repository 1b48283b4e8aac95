#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "waves/Formations/IFormation.h"

namespace Skirmora::Formations {

// A square grid in the horizontal plane, centred on the start point: ceil(sqrt n)
// columns along x, as many rows along z as needed, row by row from the lowest z,
// each row from the lowest x (32-bit float arithmetic throughout). The spacing
// is 1.15 times the x and z size of the unit's collider bounds. A unit without a
// collider is spaced 1 unit apart on x and z, with a warning the first time for
// each unit name (units of one template share a name). A group size below 1
// gives no offsets.
class SquareGroupFormation final : public platform::Behaviour<SquareGroupFormation>, public IFormation {
 public:
  SquareGroupFormation() = default;
  SquareGroupFormation(const SquareGroupFormation& o) : Behaviour(o) {}

  using IFormation::MakeFormation;
  void MakeFormation(platform::GameObject& gameObject, int groupSize, std::vector<platform::Vector3>& offsets) override;

 private:
  std::vector<std::string> warnedWithoutCollider;
};

}  // namespace Skirmora::Formations

#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "waves/StartPointPickers/IStartPointPicker.h"
#include "waves/StartPoints/IStartPoint.h"

namespace Skirmora::StartPoints {

// The current world positions of marker objects; the picker on the same object
// chooses the marker for every point. Draws nothing at random itself.
//
// The picker is looked up on start (or at the first GetPoint, if that comes first,
// or when the picker was replaced) and told the number of markers then; markers
// added later are not picked. A point that cannot be made (no picker, no marker at
// the index, an empty marker reference) is this object's own position, with an
// error logged the first time.
class ListOfTransforms final : public platform::Behaviour<ListOfTransforms>, public IStartPoint {
 public:
  ListOfTransforms() = default;
  // A copy takes the configuration, not the picker or the last point.
  ListOfTransforms(const ListOfTransforms& o) : Behaviour(o), startPoints(o.startPoints), drawGizmos(o.drawGizmos) {}

  std::vector<platform::Ref<platform::Transform>> startPoints;
  bool drawGizmos = true;

  std::vector<platform::Ref<platform::Transform>>& StartPoints() { return startPoints; }
  const std::vector<platform::Ref<platform::Transform>>& StartPoints() const { return startPoints; }

  platform::Vector3 GetPoint() override;

  // White wire spheres at the markers, red marker at the last point.
  void OnDrawGizmos() override;

 protected:
  void Start() override;

 private:
  void LookUpPicker();

  platform::Ref<StartPointPickers::IStartPointPicker> startPointPicker;
  platform::Vector3 v;
  bool pickerLookedUp = false;
  bool reported = false;
};

}  // namespace Skirmora::StartPoints

#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "waves/Shapes/Box.h"
#include "waves/StartPointPickers/IStartPointPicker.h"
#include "waves/StartPoints/IStartPoint.h"

namespace Skirmora::StartPoints {

// Random points inside boxes, kept out of each box's inner box. The picker on
// the same object chooses the box for every point.
//
// Random draws of one point, from the world's source, in this order: per axis x,
// y, z a magnitude in [0, half size] and then a sign; then, with
// `setOneAxisToMinimum`, one axis in [0, 3) whose offset is pushed out of the
// inner band, otherwise each axis x, y, z pushed out in turn (a push draws only
// when the offset lies inside the band).
//
// The picker is looked up on start (or at the first GetPoint, if that comes first,
// or when the picker was replaced) and told the number of boxes then; boxes added
// later are not picked. A point that cannot be made (no picker, no box at the
// index, a box without a transform) is this object's own position, with an error
// logged the first time.
class ListOfBoxes final : public platform::Behaviour<ListOfBoxes>, public IStartPoint {
 public:
  ListOfBoxes() = default;
  // A copy takes the configuration, not the picker or the last point.
  ListOfBoxes(const ListOfBoxes& o)
      : Behaviour(o), startPoints(o.startPoints), setOneAxisToMinimum(o.setOneAxisToMinimum), drawGizmos(o.drawGizmos) {}

  std::vector<Shapes::Box> startPoints;
  bool setOneAxisToMinimum = true;
  bool drawGizmos = true;

  std::vector<Shapes::Box>& StartPoints() { return startPoints; }
  const std::vector<Shapes::Box>& StartPoints() const { return startPoints; }

  platform::Vector3 GetPoint() override;
  platform::Vector3 GetRandomPointInBox(Shapes::Box box);
  // f1 unchanged unless |f1| < |f2|; then a value drawn in [f2, f3] on f1's side
  // of zero (zero counts as positive).
  float GetMinUpToMax(float f1, float f2, float f3);
  // -1 when a random value in [0, 1] is below 0.5, otherwise +1.
  int GetOneOrNegativeOne();
  // Per axis the smaller of the two values when `checkIfBigger`, otherwise the larger.
  static platform::Vector3 SetMinMaxVector(platform::Vector3 first, platform::Vector3 second, bool checkIfBigger);

  // Sizes at least zero; inner sizes at least zero and at most the size.
  void OnValidate() override;
  // Wire cubes (current colour), black solid inner cubes, red marker at the last point.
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

#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "waves/Shapes/Sphere.h"
#include "waves/StartPointPickers/IStartPointPicker.h"
#include "waves/StartPoints/IStartPoint.h"

namespace Skirmora::StartPoints {

// Random points inside spheres, between each sphere's inner and outer radius.
// The picker on the same object chooses the sphere for every point.
//
// Random draws of one point, from the world's source, in this order: per axis x,
// y, z a value in [0, 1] and then a sign; the resulting vector, normalised, is
// the direction (so directions towards the corners of a cube are more likely,
// and a zero vector gives the centre); then the distance in [inner, outer].
//
// The picker is looked up on start (or at the first GetPoint, if that comes first,
// or when the picker was replaced) and told the number of spheres then; spheres
// added later are not picked. A point that cannot be made (no picker, no sphere at
// the index, a sphere without a transform) is this object's own position, with an
// error logged the first time.
class ListOfSpheres final : public platform::Behaviour<ListOfSpheres>, public IStartPoint {
 public:
  ListOfSpheres() = default;
  // A copy takes the configuration, not the picker or the last point.
  ListOfSpheres(const ListOfSpheres& o)
      : Behaviour(o), startPoints(o.startPoints), drawGizmos(o.drawGizmos) {}

  std::vector<Shapes::Sphere> startPoints;
  bool drawGizmos = true;

  std::vector<Shapes::Sphere>& StartPoints() { return startPoints; }
  const std::vector<Shapes::Sphere>& StartPoints() const { return startPoints; }

  platform::Vector3 GetPoint() override;
  platform::Vector3 GetRandomPointInSphere(Shapes::Sphere sphere);
  // -1 when a random value in [0, 1] is below 0.5, otherwise +1.
  int GetOneOrNegativeOne();

  // Inner radius at most the radius, otherwise at least zero; the radius itself
  // is left as it is.
  void OnValidate() override;
  // Wire spheres (current colour), black solid inner spheres, red marker at the last point.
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

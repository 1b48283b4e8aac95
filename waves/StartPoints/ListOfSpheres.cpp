/*
 * Turns a picked sphere into a random world position between its inner and outer radius. GetPoint
 * makes sure of a picker, takes a checked index from PickIndex and passes the entry on, or answers
 * with the object's own position when there is no usable entry. The last result stays in v for the
 * gizmo marker.
 */
#include "waves/StartPoints/ListOfSpheres.h"

#include "platform/debug/DebugDraw.h"
#include "platform/core/World.h"
#include "waves/StartPoints/StartPointEntry.h"

namespace Skirmora::StartPoints {

using platform::Vector3;

void ListOfSpheres::Start() {
  // Skipped when an earlier GetPoint did the lookup, since telling the picker the size again would
  // restart its sequence.
  if (!pickerLookedUp) LookUpPicker();
}

void ListOfSpheres::LookUpPicker() {
  pickerLookedUp = true;
  detail::FindPicker(*this, startPointPicker, startPoints.size());
}

Vector3 ListOfSpheres::GetPoint() {
  // Also after the picker was replaced: the new one starts for the current list.
  if (!pickerLookedUp || !startPointPicker) LookUpPicker();
  int index = detail::PickIndex(*this, startPointPicker, startPoints.size(), reported);
  if (index < 0) {
    v = transform().position();
    return v;
  }
  const Shapes::Sphere& entry = startPoints[static_cast<std::size_t>(index)];
  if (!entry.transform) {
    // One flag covers this and the errors in PickIndex, so later problems of either kind stay
    // unlogged.
    detail::ReportMissingTransform(*this, index, reported);
    v = transform().position();
    return v;
  }
  v = GetRandomPointInSphere(entry);
  return v;
}

Vector3 ListOfSpheres::GetRandomPointInSphere(Shapes::Sphere sphere) {
  platform::Random& random = world().random();
  float c[3];
  for (int axis = 0; axis < 3; ++axis) {
    // Two statements: the value is drawn before the sign.
    const float value = random.value();
    const int sign = GetOneOrNegativeOne();
    // The sign spreads the vector over all eight octants, as the drawn value itself is not
    // negative.
    c[axis] = value * static_cast<float>(sign);
  }
  const Vector3 direction = Vector3{c[0], c[1], c[2]}.normalized();
  // The direction has length 1, so this alone sets how far out the point lies. The distance is
  // uniform along the radius, not over the volume, so points are denser towards the centre.
  const float distance = random.Range(sphere.minDistanceFromCenter, sphere.radius);
  const Vector3 center = sphere.transform ? sphere.transform->position() : transform().position();
  return center + direction * distance;
}

int ListOfSpheres::GetOneOrNegativeOne() { return world().random().value() < 0.5f ? -1 : 1; }

void ListOfSpheres::OnValidate() {
  for (Shapes::Sphere& sphere : startPoints) {
    // With radius 2, an inner radius of 5 becomes 2 and one of -1 becomes 0.
    if (sphere.minDistanceFromCenter > sphere.radius)
      sphere.minDistanceFromCenter = sphere.radius;
    else if (sphere.minDistanceFromCenter < 0.0f)
      sphere.minDistanceFromCenter = 0.0f;
  }
}

void ListOfSpheres::OnDrawGizmos() {
  using platform::Gizmos;
  if (!drawGizmos) return;
  for (const Shapes::Sphere& sphere : startPoints)
    if (sphere.transform) Gizmos::DrawWireSphere(sphere.transform->position(), sphere.radius);
  Gizmos::SetColor(platform::Color::black());
  for (const Shapes::Sphere& sphere : startPoints)
    if (sphere.transform) Gizmos::DrawSphere(sphere.transform->position(), sphere.minDistanceFromCenter);
  Gizmos::SetColor(platform::Color::red());
  Gizmos::DrawSphere(v, 0.1f);
}

}  // namespace Skirmora::StartPoints

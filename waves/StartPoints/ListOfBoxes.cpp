/*
 * Turns a picked box into a random world position. GetPoint makes sure a picker has been looked
 * up, gets a checked index from PickIndex and draws inside that box, or falls back to the object's
 * own position. Each result is also kept in v, where the gizmo marker reads it. The helpers share
 * one random source, so reordering their calls changes the points a given random sequence yields.
 */
#include "waves/StartPoints/ListOfBoxes.h"

#include <algorithm>
#include <cmath>

#include "platform/debug/DebugDraw.h"
#include "platform/core/World.h"
#include "waves/StartPoints/StartPointEntry.h"

namespace Skirmora::StartPoints {

using platform::Vector3;

void ListOfBoxes::Start() {
  // A GetPoint that came before Start has already set up the picker; a second lookup would restart
  // its sequence.
  if (!pickerLookedUp) LookUpPicker();
}

void ListOfBoxes::LookUpPicker() {
  // Set even if no picker is found; GetPoint then tries again as long as the reference is empty.
  pickerLookedUp = true;
  detail::FindPicker(*this, startPointPicker, startPoints.size());
}

Vector3 ListOfBoxes::GetPoint() {
  // Also after the picker was replaced: the new one starts for the current list.
  if (!pickerLookedUp || !startPointPicker) LookUpPicker();
  int index = detail::PickIndex(*this, startPointPicker, startPoints.size(), reported);
  if (index < 0) {
    v = transform().position();
    return v;
  }
  const Shapes::Box& entry = startPoints[static_cast<std::size_t>(index)];
  if (!entry.transform) {
    // Shares the reported flag with PickIndex, so whichever problem comes first is the only one
    // logged.
    detail::ReportMissingTransform(*this, index, reported);
    v = transform().position();
    return v;
  }
  v = GetRandomPointInBox(entry);
  return v;
}

Vector3 ListOfBoxes::GetRandomPointInBox(Shapes::Box box) {
  platform::Random& random = world().random();
  // Sizes are full edge lengths, offsets are measured from the centre: size 4 with inner size 2
  // gives offsets up to 2 and an inner band below 1.
  const Vector3 h = box.size * 0.5f;
  const Vector3 m = box.minDistanceFromCenter * 0.5f;
  const float half[3] = {h.x, h.y, h.z};
  const float inner[3] = {m.x, m.y, m.z};
  float offset[3];
  for (int axis = 0; axis < 3; ++axis) {
    // Two statements: the magnitude is drawn before the sign.
    const float magnitude = random.Range(0.0f, half[axis]);
    const int sign = GetOneOrNegativeOne();
    offset[axis] = magnitude * static_cast<float>(sign);
  }
  if (setOneAxisToMinimum) {
    // One axis outside its band is enough to leave the inner box, so the other two may stay near
    // the centre. Pushing all three, as below, confines points to the regions at the eight
    // corners.
    const int axis = random.Range(0, 3);
    offset[axis] = GetMinUpToMax(offset[axis], inner[axis], half[axis]);
  } else {
    for (int axis = 0; axis < 3; ++axis) offset[axis] = GetMinUpToMax(offset[axis], inner[axis], half[axis]);
  }
  // Only the transform's position counts, so rotating it does not turn the box. The fallback
  // serves direct callers, as GetPoint has already turned away a box without a transform.
  const Vector3 center = box.transform ? box.transform->position() : transform().position();
  return center + Vector3{offset[0], offset[1], offset[2]};
}

float ListOfBoxes::GetMinUpToMax(float f1, float f2, float f3) {
  if (std::fabs(f1) < std::fabs(f2)) {
    // Redraws between the inner and outer limits instead of clamping, which would pile points up
    // on the inner face. For f1 -0.4, f2 1 and f3 2, r lies in [0, 1] and the result in [-2, -1].
    // Needs f2 at most f3, which OnValidate keeps for stored boxes.
    const float r = world().random().Range(0.0f, f3 - f2);
    return f1 < 0.0f ? -f2 - r : f2 + r;
  }
  return f1;
}

int ListOfBoxes::GetOneOrNegativeOne() { return world().random().value() < 0.5f ? -1 : 1; }

Vector3 ListOfBoxes::SetMinMaxVector(Vector3 first, Vector3 second, bool checkIfBigger) {
  if (checkIfBigger)
    return {std::min(first.x, second.x), std::min(first.y, second.y), std::min(first.z, second.z)};
  return {std::max(first.x, second.x), std::max(first.y, second.y), std::max(first.z, second.z)};
}

void ListOfBoxes::OnValidate() {
  auto anyBelowZero = [](Vector3 a) { return a.x < 0.0f || a.y < 0.0f || a.z < 0.0f; };
  auto anyAbove = [](Vector3 a, Vector3 b) { return a.x > b.x || a.y > b.y || a.z > b.z; };
  for (Shapes::Box& stored : startPoints) {
    Shapes::Box box = stored;
    // The size is corrected first because it limits the inner size: a size of -3 becomes 0, and an
    // inner size of 1 on that axis then becomes 0 too.
    if (anyBelowZero(box.size)) box.size = SetMinMaxVector(box.size, Vector3::zero(), false);
    if (anyBelowZero(box.minDistanceFromCenter))
      box.minDistanceFromCenter = SetMinMaxVector(box.minDistanceFromCenter, Vector3::zero(), false);
    // Against the size as corrected above.
    if (anyAbove(box.minDistanceFromCenter, box.size))
      box.minDistanceFromCenter = SetMinMaxVector(box.minDistanceFromCenter, box.size, true);
    stored = box;
  }
}

void ListOfBoxes::OnDrawGizmos() {
  using platform::Gizmos;
  if (!drawGizmos) return;
  for (const Shapes::Box& box : startPoints)
    if (box.transform) Gizmos::DrawWireCube(box.transform->position(), box.size);
  Gizmos::SetColor(platform::Color::black());
  for (const Shapes::Box& box : startPoints)
    if (box.transform) Gizmos::DrawCube(box.transform->position(), box.minDistanceFromCenter);
  Gizmos::SetColor(platform::Color::red());
  Gizmos::DrawSphere(v, 0.1f);
}

}  // namespace Skirmora::StartPoints

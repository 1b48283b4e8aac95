/*
 * Gives the position of a picked marker as the next start point. GetPoint looks up the picker if
 * needed, lets PickIndex check the index and reads the marker, with the object's own position as
 * the fallback. The result is also stored in v for the gizmo marker.
 */
#include "waves/StartPoints/ListOfTransforms.h"

#include "platform/debug/DebugDraw.h"
#include "platform/core/World.h"
#include "waves/StartPoints/StartPointEntry.h"

namespace Skirmora::StartPoints {

using platform::Vector3;

// Leaves a picker alone that GetPoint has already set up, so its sequence is not restarted.
void ListOfTransforms::Start() {
  if (!pickerLookedUp) LookUpPicker();
}

void ListOfTransforms::LookUpPicker() {
  pickerLookedUp = true;
  detail::FindPicker(*this, startPointPicker, startPoints.size());
}

Vector3 ListOfTransforms::GetPoint() {
  // Also after the picker was replaced: the new one starts for the current list.
  if (!pickerLookedUp || !startPointPicker) LookUpPicker();
  int index = detail::PickIndex(*this, startPointPicker, startPoints.size(), reported);
  if (index < 0) {
    v = transform().position();
    return v;
  }
  platform::Transform* entry = startPoints[static_cast<std::size_t>(index)].get();
  if (!entry) {
    detail::ReportMissingTransform(*this, index, reported);
    v = transform().position();
    return v;
  }
  // Read at every call, so a marker that moves during play moves its start point too.
  v = entry->position();
  return v;
}

void ListOfTransforms::OnDrawGizmos() {
  using platform::Gizmos;
  if (!drawGizmos) return;
  Gizmos::SetColor(platform::Color::white());
  for (const auto& marker : startPoints)
    if (marker) Gizmos::DrawWireSphere(marker->position(), 0.2f);
  Gizmos::SetColor(platform::Color::red());
  Gizmos::DrawSphere(v, 0.1f);
}

}  // namespace Skirmora::StartPoints

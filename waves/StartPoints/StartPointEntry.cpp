/*
 * Links a start area to its picker and guards the area's list against bad indexes. FindPicker
 * tells the picker the list size once, and PickIndex later checks each index against the size the
 * caller passes in. Failures are logged through a flag owned by the area, and -1 tells it to use
 * its own position.
 */
#include "waves/StartPoints/StartPointEntry.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Skirmora::StartPoints::detail {

namespace {
std::string Where(platform::Component& area) { return area.TypeName() + " on '" + area.name() + "'"; }
}  // namespace

void FindPicker(platform::Component& area, platform::Ref<StartPointPickers::IStartPointPicker>& picker,
                std::size_t entries) {
  picker = area.GetComponent<StartPointPickers::IStartPointPicker>();
  // A missing picker is not reported here but at the next PickIndex, when a point is really
  // needed.
  if (StartPointPickers::IStartPointPicker* p = picker.get()) p->SetListSize(static_cast<int>(entries));
}

int PickIndex(platform::Component& area, platform::Ref<StartPointPickers::IStartPointPicker>& picker,
              std::size_t entries, bool& reported) {
  StartPointPickers::IStartPointPicker* p = picker.get();
  if (!p) {
    if (!reported) area.world().log().Error(Where(area) + " has no start point picker; using its own position");
    reported = true;
    return -1;
  }
  int index = p->GetIndex();
  // The list may have shrunk since the picker was told its size: told 5 with 3 entries left, an
  // index of 4 ends here as -1.
  if (index < 0 || static_cast<std::size_t>(index) >= entries) {
    if (!reported)
      area.world().log().Error(Where(area) + " has no start point at index " + std::to_string(index) + " (" +
                               std::to_string(entries) + " entries); using its own position");
    reported = true;
    return -1;
  }
  return index;
}

void ReportMissingTransform(platform::Component& area, int index, bool& reported) {
  if (!reported)
    area.world().log().Error(Where(area) + " has a start point without a transform at index " +
                             std::to_string(index) + "; using its own position");
  reported = true;
}

}  // namespace Skirmora::StartPoints::detail

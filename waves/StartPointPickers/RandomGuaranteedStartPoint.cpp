/*
 * Draws random indexes without repeats by marking each one handed out and clearing the marks once
 * all are set.
 */
#include "waves/StartPointPickers/RandomGuaranteedStartPoint.h"

#include <algorithm>

#include "platform/core/World.h"

namespace Skirmora::StartPoints::StartPointPickers {

void RandomGuaranteedStartPoint::SetListSize(int newSize) {
  size = newSize;
  wasChosen.assign(static_cast<std::size_t>(std::max(0, newSize)), false);
  index = 0;
}

int RandomGuaranteedStartPoint::GetIndex() {
  for (;;) {
    if (std::find(wasChosen.begin(), wasChosen.end(), false) == wasChosen.end()) {
      // An empty list has no unmarked entry, so it ends here instead of drawing from an empty
      // range.
      if (size < 1) return -1;
      std::fill(wasChosen.begin(), wasChosen.end(), false);  // a new cycle
    }
    // With size 3 and 0 and 2 marked, draws repeat until 1 comes up.
    index = world().random().Range(0, size);
    const auto i = static_cast<std::size_t>(index);
    if (wasChosen[i]) continue;
    wasChosen[i] = true;
    return index;
  }
}

}  // namespace Skirmora::StartPoints::StartPointPickers

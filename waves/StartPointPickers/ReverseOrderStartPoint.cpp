/*
 * Counts list indexes down from the last to 0, reloading from size when the counter has gone below
 * zero.
 */
#include "waves/StartPointPickers/ReverseOrderStartPoint.h"

namespace Skirmora::StartPoints::StartPointPickers {

void ReverseOrderStartPoint::SetListSize(int newSize) {
  size = newSize;
  index = newSize - 1;
}

int ReverseOrderStartPoint::GetIndex() {
  if (index < 0) index = size - 1;
  return index--;
}

}  // namespace Skirmora::StartPoints::StartPointPickers

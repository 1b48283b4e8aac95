/*
 * Hands out list indexes in ascending order, wrapping before the read so an index equal to size is
 * not returned for a non-empty list.
 */
#include "waves/StartPointPickers/InOrderStartPoint.h"

namespace Skirmora::StartPoints::StartPointPickers {

void InOrderStartPoint::SetListSize(int newSize) {
  size = newSize;
  index = 0;
}

int InOrderStartPoint::GetIndex() {
  if (index >= size) index = 0;
  return index++;
}

}  // namespace Skirmora::StartPoints::StartPointPickers

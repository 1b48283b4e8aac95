/*
 * Draws each index afresh from the world's random source, so the same start point can come up
 * twice running.
 */
#include "waves/StartPointPickers/RandomStartPoint.h"

#include "platform/core/World.h"

namespace Skirmora::StartPoints::StartPointPickers {

void RandomStartPoint::SetListSize(int newSize) { size = newSize; }

int RandomStartPoint::GetIndex() { return world().random().Range(0, size); }

}  // namespace Skirmora::StartPoints::StartPointPickers

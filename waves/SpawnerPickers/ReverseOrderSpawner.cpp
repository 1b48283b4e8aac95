/*
 * Hands out indices by counting down; size 0 starts at -1 and so is finished immediately.
 */
#include "waves/SpawnerPickers/ReverseOrderSpawner.h"

namespace Skirmora::Spawners::SpawnerPickers {

void ReverseOrderSpawner::SetListSize(int newSize) {
  size = newSize;
  index = newSize - 1;
}

int ReverseOrderSpawner::GetIndex() {
  if (index < 0) return -1;
  return index--;
}

}  // namespace Skirmora::Spawners::SpawnerPickers

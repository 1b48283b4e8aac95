/*
 * Hands out indices by counting up; a size of 0 or less gives -1 at once.
 */
#include "waves/SpawnerPickers/InOrderSpawner.h"

namespace Skirmora::Spawners::SpawnerPickers {

void InOrderSpawner::SetListSize(int newSize) {
  size = newSize;
  index = 0;
}

int InOrderSpawner::GetIndex() {
  if (index >= size) return -1;
  return index++;
}

}  // namespace Skirmora::Spawners::SpawnerPickers

/*
 * Draws random indices and marks those handed out, so that none repeats before the next
 * SetListSize.
 */
#include "waves/SpawnerPickers/RandomGuaranteedSpawner.h"

#include <algorithm>

#include "platform/core/World.h"

namespace Skirmora::Spawners::SpawnerPickers {

void RandomGuaranteedSpawner::SetListSize(int newSize) {
  size = newSize;
  wasChosen.assign(static_cast<std::size_t>(std::max(0, newSize)), false);
  index = 0;
}

int RandomGuaranteedSpawner::GetIndex() {
  for (;;) {
    // Checking for a free index first guarantees that the redraw loop can end, and keeps an empty
    // list from drawing at all.
    if (std::find(wasChosen.begin(), wasChosen.end(), false) == wasChosen.end()) return -1;
    index = world().random().Range(0, size);
    const auto i = static_cast<std::size_t>(index);
    if (wasChosen[i]) continue;
    wasChosen[i] = true;
    return index;
  }
}

}  // namespace Skirmora::Spawners::SpawnerPickers

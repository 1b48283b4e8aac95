/*
 * Switches one button off and on again according to the state of the wave manager on the same
 * object.
 */
#include "waves/Demo/ManagerSpawnButton.h"

#include "platform/core/Transform.h"

namespace Skirmora::Demo {

void ManagerSpawnButton::Start() { waveManager = GetComponent<WaveManager>(); }

void ManagerSpawnButton::Update() {
  platform::Button* b = button.get();
  const WaveManager* manager = waveManager.get();
  // Finished spawners may still have units standing, so the child count is checked as well.
  if (b && !b->interactable && manager && manager->SpawnersFinished() && transform().childCount() == 0)
    b->interactable = true;
}

void ManagerSpawnButton::SetButtonInteractable(bool val) {
  if (val) return;
  platform::Button* b = button.get();
  const WaveManager* manager = waveManager.get();
  // Without a manager, as before Start, nothing changes.
  if (b && manager && manager->SpawnersStarted() && !manager->SpawnersFinished()) b->interactable = false;
}

const platform::HandlerTable* ManagerSpawnButton::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(ManagerSpawnButton, SetButtonInteractable)}};
  return &table;
}

}  // namespace Skirmora::Demo

#include "ads/InGamePopUp.h"

#include "platform/core/World.h"

void InGamePopUp::Start() { StartCoroutine(PopUpLoop()); }

// Each round ends where a fresh sequence would begin: at the wait, whose time
// starts counting at once. Written as a loop rather than a sequence that starts
// itself, which is the same to every caller.
platform::Sequence InGamePopUp::PopUpLoop() {
  for (;;) {
    co_await wait;
    if (popup) popup->SetActive(true);
    world().time().timeScale = 0.0f;
  }
}

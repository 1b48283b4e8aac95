#include "ads/InGamePopUp.h"

#include "platform/core/World.h"

void InGamePopUp::Start() { StartCoroutine(PopUpLoop()); }

platform::Sequence InGamePopUp::PopUpLoop() {
  co_await wait;
  if (popup) popup->SetActive(true);
  world().time().timeScale = 0.0f;
  StartCoroutine(PopUpLoop());
}

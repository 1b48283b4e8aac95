/*
 * Start hides both objects, and Update launches Spawn, a coroutine that shows them in turn.
 */
#include "levelplay/CharacterRespawnSmoke.h"

#include "platform/presentation/Input.h"

void CharacterRespawnSmoke::Start() {
  if (respawnSmokeFX) respawnSmokeFX->SetActive(false);
  if (characterGeometry) characterGeometry->SetActive(false);
}

void CharacterRespawnSmoke::Update() {
  if (platform::Input::Of(world()).GetButtonDown("Fire1")) StartCoroutine(Spawn());
}

platform::Sequence CharacterRespawnSmoke::Spawn() {
  if (respawnSmokeFX) respawnSmokeFX->SetActive(true);
  // Suspends only this coroutine; Update keeps polling, so another press within 0.4 s starts a
  // second Spawn.
  co_await showWait_;
  if (characterGeometry) characterGeometry->SetActive(true);
}

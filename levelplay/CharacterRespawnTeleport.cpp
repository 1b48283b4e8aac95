/*
 * Start hides both objects, and Update launches Spawn, which shows them in turn and then hands the
 * light to a separate fade coroutine.
 */
#include "levelplay/CharacterRespawnTeleport.h"

#include "levelplay/RespawnLightFade.h"
#include "platform/presentation/Input.h"

void CharacterRespawnTeleport::Start() {
  if (characterGeometry) characterGeometry->SetActive(false);
  if (respawnTeleportFX) respawnTeleportFX->SetActive(false);
}

void CharacterRespawnTeleport::Update() {
  if (platform::Input::Of(world()).GetButtonDown("Fire1")) StartCoroutine(Spawn());
}

platform::Sequence CharacterRespawnTeleport::Spawn() {
  if (respawnTeleportFX) respawnTeleportFX->SetActive(true);
  co_await showWait_;
  if (characterGeometry) characterGeometry->SetActive(true);
  // Spawn does not touch the light before this point, so it keeps its level through showWait_.
  StartCoroutine(RespawnLightFade(*this, teleportLight, t, fadeStart, fadeEnd, fadeTime));
}

/*
 * Start puts the light out and hides the parts, then Update launches Spawn, a coroutine that
 * brings them in by timed steps.
 */
#include "levelplay/CharacterRespawnLightning.h"

#include "levelplay/RespawnLightFade.h"
#include "platform/presentation/Input.h"

void CharacterRespawnLightning::Start() {
  if (lightningLight) lightningLight->intensity = 0.0f;
  if (respawnLightningFX) respawnLightningFX->SetActive(false);
  if (characterGeometry) characterGeometry->SetActive(false);
}

void CharacterRespawnLightning::Update() {
  if (platform::Input::Of(world()).GetButtonDown("Fire1")) StartCoroutine(Spawn());
}

platform::Sequence CharacterRespawnLightning::Spawn() {
  if (respawnLightningFX) respawnLightningFX->SetActive(true);
  co_await strikeWait_;
  // Matches fadeStart, so the light already stands at the fade's starting level while showWait_
  // runs.
  if (lightningLight) lightningLight->intensity = 2.0f;
  co_await showWait_;
  if (characterGeometry) characterGeometry->SetActive(true);
  StartCoroutine(RespawnLightFade(*this, lightningLight, t, fadeStart, fadeEnd, fadeTime));
}

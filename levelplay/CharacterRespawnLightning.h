#pragma once
// Spawn effect: a lightning strike with a flash of light. The character's
// geometry is hidden when the scene starts. Each time "Fire1" goes down a spawn
// sequence starts (beside any still running): the effect object is shown, after
// 0.25 s the light goes to 2.0, after another 1.1 s the geometry is shown and the
// light fades to 0 over one second (see RespawnLightFade.h). Waits are on scaled
// time. Nothing hides the effect or the geometry again.

#include "platform/Engine.h"
#include "platform/presentation/Light.h"

class CharacterRespawnLightning : public platform::Behaviour<CharacterRespawnLightning> {
 public:
  platform::Ref<platform::GameObject> respawnLightningFX;
  platform::Ref<platform::Light> lightningLight;
  platform::Ref<platform::GameObject> characterGeometry;

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Sequence Spawn();

  float t = 0.0f;
  float fadeStart = 2.0f;
  float fadeEnd = 0.0f;
  float fadeTime = 1.0f;
  // Always 0; kept as the component's field, read by nothing.
  [[maybe_unused]] float pauseTime = 0.0f;

  platform::WaitForSeconds strikeWait_{0.25f};
  platform::WaitForSeconds showWait_{1.1f};
};

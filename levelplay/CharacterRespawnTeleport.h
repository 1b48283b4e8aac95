#pragma once
// Spawn effect: a teleport glow with a fading light. The character's geometry is
// hidden when the scene starts (the light keeps its configured intensity). Each
// time "Fire1" goes down a spawn sequence starts (beside any still running): the
// effect object is shown, 1.75 s of scaled time later the geometry, and the light
// fades from 2.0 to 0 over one second (see RespawnLightFade.h). Nothing hides the
// effect or the geometry again.

#include "platform/Engine.h"
#include "platform/presentation/Light.h"

class CharacterRespawnTeleport : public platform::Behaviour<CharacterRespawnTeleport> {
 public:
  platform::Ref<platform::GameObject> respawnTeleportFX;
  platform::Ref<platform::Light> teleportLight;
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

  platform::WaitForSeconds showWait_{1.75f};
};

#pragma once
// Spawn effect: a puff of smoke. The character's geometry is hidden when the
// scene starts. Each time "Fire1" goes down a spawn sequence starts (beside any
// still running): the smoke object is shown and 0.4 s of scaled time later the
// geometry. Nothing hides them again.

#include "platform/Engine.h"

class CharacterRespawnSmoke : public platform::Behaviour<CharacterRespawnSmoke> {
 public:
  platform::Ref<platform::GameObject> respawnSmokeFX;
  platform::Ref<platform::GameObject> characterGeometry;

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Sequence Spawn();

  platform::WaitForSeconds showWait_{0.4f};
};

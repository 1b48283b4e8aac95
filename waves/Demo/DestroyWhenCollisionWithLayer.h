#pragma once
// On an enemy template: removes the unit when another collider enters its
// trigger volume (or it enters another's, see platform/physics/Triggers.h) and that
// collider's object is on one of `layersToCollideWith`; an empty list never
// removes. The removal is the engine's end-of-frame destruction.
//
// Whenever it is disabled (also on destruction, and when the unit is only
// deactivated) it announces one enemy fewer alive: eventAliveEnemies raised with
// -1, if set.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "waves/Events/IntEvent.h"

namespace Skirmora::Demo {

class DestroyWhenCollisionWithLayer final : public platform::Behaviour<DestroyWhenCollisionWithLayer> {
 public:
  std::vector<int> layersToCollideWith;
  platform::Ref<Events::IntEvent> eventAliveEnemies;

 protected:
  void OnTriggerEnter(platform::Collider& other) override;
  void OnDisable() override;
};

}  // namespace Skirmora::Demo

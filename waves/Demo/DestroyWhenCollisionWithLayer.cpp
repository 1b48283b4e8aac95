/*
 * Turns a trigger contact with a listed layer into the destruction of the unit; the contact path
 * raises no event itself, because the disabling that comes with destruction does.
 */
#include "waves/Demo/DestroyWhenCollisionWithLayer.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/core/World.h"

namespace Skirmora::Demo {

void DestroyWhenCollisionWithLayer::OnTriggerEnter(platform::Collider& other) {
  const int layer = other.gameObject().layer;
  if (std::find(layersToCollideWith.begin(), layersToCollideWith.end(), layer) != layersToCollideWith.end())
    world().Destroy(gameObject());
}

void DestroyWhenCollisionWithLayer::OnDisable() {
  if (eventAliveEnemies) eventAliveEnemies->Raise(-1);
}

}  // namespace Skirmora::Demo

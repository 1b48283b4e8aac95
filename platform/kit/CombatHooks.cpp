/*
 * Finds the game's combat hooks through the controller tag; without a tagged object the returned
 * reference is empty, so callers must test it.
 */
#include "platform/kit/CombatHooks.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

Ref<ICombatHooks> FindCombatHooks(const World& world) {
  GameObject* controller = world.FindWithTag(ICombatHooks::kControllerTag);
  if (!controller) return {};
  return Ref<ICombatHooks>(controller->GetComponent<ICombatHooks>());
}

}  // namespace platform

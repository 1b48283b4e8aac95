/*
 * Counts hit points down and, on the hit that uses them up, runs the destruction sequence once,
 * guarded by destroyed_. The hooks found in Awake are told while the target still exists.
 */
#include "platform/kit/DestructibleTarget.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

void DestructibleTarget::Awake() { hooks_ = FindCombatHooks(world()); }

void DestructibleTarget::ApplyDamage(int amount, GameObject* /*source*/) {
  if (destroyed_) return;
  hitPoints -= amount;
  if (hitPoints > 0) return;
  // Set before the hook call, so damage dealt again from inside the hook returns at the top
  // instead of repeating the sequence.
  destroyed_ = true;
  World& w = world();
  if (minimapMarker) w.Destroy(*minimapMarker);
  w.log().Info("Enemy Dino Dead");
  if (ICombatHooks* hooks = hooks_.get()) hooks->OnTargetDestroyed(*this);
  if (destroyEffect) w.Instantiate(*destroyEffect, transform().position(), transform().rotation());
  w.Destroy(gameObject());
}

const FieldTable* DestructibleTarget::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(DestructibleTarget, hitPoints),
      PLATFORM_FIELD(DestructibleTarget, rewardPoints),
      PLATFORM_FIELD(DestructibleTarget, minimapMarker),
      PLATFORM_FIELD(DestructibleTarget, destroyEffect),
      PLATFORM_FIELD(DestructibleTarget, destroyed_),
  }};
  return &table;
}

}  // namespace platform

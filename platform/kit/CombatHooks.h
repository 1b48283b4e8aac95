#pragma once
// The fixed points at which the weapon package and the enemy AI tell the game
// about combat. A game component implements ICombatHooks on the scene object
// tagged "GameController"; enemy agents (when they start), projectiles and
// destructible targets (when they are created) look that object up once and keep
// the first component on it that implements the interface. Without one they keep
// to the package's own behaviour: configured damage, nothing reported.
//
// Hooks are called on the main loop from collision, damage and attack handling;
// several can come in one frame.

#include <string_view>

#include "platform/core/Object.h"

namespace platform {

class World;
class GameObject;
class Collider;
class EnemyAI;
class Projectile;
class DestructibleTarget;

class ICombatHooks {
 public:
  static constexpr std::string_view kControllerTag = "GameController";

  virtual ~ICombatHooks() = default;

  // The agent's health dropped to 0 or below; its marker is gone and its object
  // already inactive.
  virtual void OnAgentKilled(EnemyAI& agent) = 0;
  // The agent delivered an attack hit on its target (after the package's own
  // player-health component, if the target has one, took the configured damage).
  virtual void OnAgentAttackHit(EnemyAI& agent) = 0;
  // The target's hit points dropped to 0 or below; its marker is gone; its
  // destruction follows.
  virtual void OnTargetDestroyed(DestructibleTarget& target) = 0;
  // A non-explosive projectile hit `hit`. The hook deals the damage itself; the
  // package's impact handling follows.
  virtual void OnProjectileHit(Projectile& projectile, GameObject& hit) = 0;
  // An explosion reached `collider` (one call per collider within the damage radius).
  virtual void OnExplosionHit(Projectile& projectile, Collider& collider) = 0;
};

// The hooks on the object tagged "GameController" of `world`, or absent.
Ref<ICombatHooks> FindCombatHooks(const World& world);

}  // namespace platform

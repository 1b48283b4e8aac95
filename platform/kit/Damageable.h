#pragma once
// Something the weapon package can damage: enemy agents, destructible targets,
// the package's own player health. `source` is the object the damage is blamed on
// (a projectile's owner, an attacking agent); it may be null.

namespace platform {

class GameObject;

class IDamageable {
 public:
  virtual ~IDamageable() = default;
  virtual void ApplyDamage(int amount, GameObject* source) = 0;
};

}  // namespace platform

#pragma once
// The weapon package's own health of a player character: an enemy agent's attack
// lowers it by the agent's configured damage. It only counts; what running out
// means is the game's business (the level controller keeps its own health).

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/kit/Damageable.h"

namespace platform {

class PlayerHealth final : public Behaviour<PlayerHealth>, public IDamageable, public Inspectable {
 public:
  float maxHealth = 100.0f;

  float health() const { return health_; }
  int hitsTaken() const { return hits_; }
  void ApplyDamage(int amount, GameObject* source) override;

  const FieldTable* Fields() const override;

 protected:
  void Awake() override { health_ = maxHealth; }

 private:
  float health_ = 100.0f;
  int hits_ = 0;
};

}  // namespace platform

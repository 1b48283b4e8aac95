#pragma once
// A destructible target of the weapon package (a prop, a dino). ApplyDamage
// lowers `hitPoints`; when they drop to 0 or below, once: its `minimapMarker` is
// removed, "Enemy Dino Dead" is logged, the combat hooks are told (the game pays
// `rewardPoints`), then the destruction: the optional `destroyEffect` template is
// placed where it stood and the target's object is destroyed (end of frame).
// Damage after that changes nothing. The hooks are looked up when the target is
// created.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/kit/CombatHooks.h"
#include "platform/kit/Damageable.h"

namespace platform {

class GameObject;

class DestructibleTarget final : public Behaviour<DestructibleTarget>, public IDamageable, public Inspectable {
 public:
  DestructibleTarget() = default;
  DestructibleTarget(const DestructibleTarget& o)
      : Behaviour<DestructibleTarget>(o),
        hitPoints(o.hitPoints),
        rewardPoints(o.rewardPoints),
        minimapMarker(o.minimapMarker),
        destroyEffect(o.destroyEffect) {}

  int hitPoints = 100;
  int rewardPoints = 500;
  Ref<GameObject> minimapMarker;
  Ref<GameObject> destroyEffect;

  void ApplyDamage(int amount, GameObject* source) override;
  bool destroyed() const { return destroyed_; }

  const FieldTable* Fields() const override;

 protected:
  void Awake() override;

 private:
  Ref<ICombatHooks> hooks_;
  bool destroyed_ = false;
};

}  // namespace platform

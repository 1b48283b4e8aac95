#pragma once
// An enemy AI agent. Every frame while enabled and active:
// - it looks for the nearest active object tagged `targetTag` ("Player") within
//   `sightRange` (looked for again every `lookInterval` seconds; a target that
//   leaves 1.5 × `sightRange` or becomes inactive is dropped);
// - while a hit reaction runs (`hitReactionTime` seconds after each damage) it
//   stands still;
// - out of reach (`attackRange`, a straight-line distance, so a flyer above it is
//   out of reach; sight is measured in the ground plane) it chases the
//   target at `moveSpeed` with the NavMeshAgent on its object, repathing every
//   `repathInterval` seconds; with no agent, or when no path leads there, it
//   walks straight at it;
// - in reach it stands, faces the target and attacks every `attackInterval`
//   seconds of being in reach (the first hit one interval after arriving). Each
//   hit gives the target's PlayerHealth, if it has one, `attackDamage`; then the
//   combat hooks are told (CombatHooks.h).
//
// ApplyDamage / TakeDamage lower the integer `health` and start the hit
// reaction; when health drops to 0 or below the agent dies, once: it stops, its
// `minimapMarker` is removed, its object is deactivated at once, and the hooks
// are told. The hooks are looked up when the agent starts. Waits and speeds use
// scaled time.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/kit/CombatHooks.h"
#include "platform/kit/Damageable.h"
#include "platform/kit/Steering.h"

namespace platform {

class GameObject;
class NavMeshAgent;

class EnemyAI final : public Behaviour<EnemyAI>, public IDamageable, public Inspectable {
 public:
  EnemyAI() = default;
  // A copy takes the configuration, not the hunt.
  EnemyAI(const EnemyAI& o)
      : Behaviour<EnemyAI>(o),
        health(o.health),
        attackDamage(o.attackDamage),
        attackRange(o.attackRange),
        sightRange(o.sightRange),
        moveSpeed(o.moveSpeed),
        attackInterval(o.attackInterval),
        hitReactionTime(o.hitReactionTime),
        lookInterval(o.lookInterval),
        repathInterval(o.repathInterval),
        targetTag(o.targetTag),
        minimapMarker(o.minimapMarker) {}

  int health = 100;
  int attackDamage = 10;
  float attackRange = 2.0f;
  float sightRange = 18.0f;
  float moveSpeed = 3.5f;
  float attackInterval = 1.0f;
  float hitReactionTime = 0.25f;
  float lookInterval = 0.2f;
  float repathInterval = 0.25f;
  std::string targetTag = "Player";
  Ref<GameObject> minimapMarker;

  void ApplyDamage(int amount, GameObject* source) override;
  void TakeDamage(int amount);

  bool isDead() const { return dead_; }
  GameObject* target() const { return target_.get(); }
  bool reacting() const { return reactLeft_ > 0.0f; }
  bool inReach() const { return inReach_; }
  int hitsTaken() const { return hitsTaken_; }
  int attacksMade() const { return attacks_; }

  const FieldTable* Fields() const override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Look(Vector3 me);
  void Chase(Vector3 goal, Vector3 me, float dt);
  void Stand();
  void AttackHit();
  void Die();

  Ref<ICombatHooks> hooks_;
  Ref<NavMeshAgent> agent_;
  Ref<GameObject> target_;
  TurnMemo turn_;
  float lookLeft_ = 0.0f;
  float repathLeft_ = 0.0f;
  float attackClock_ = 0.0f;
  float reactLeft_ = 0.0f;
  bool inReach_ = false;
  bool dead_ = false;
  int hitsTaken_ = 0;
  int attacks_ = 0;
};

}  // namespace platform

/*
 * Drives an enemy that looks for a tagged target, chases it and hits it at intervals. Each Update
 * runs Look first, then picks one of three states: standing while reacting to a hit or without a
 * target, attacking within reach, or chasing. Chase prefers the navigation agent and falls back to
 * straight steps. Damage arrives outside Update through TakeDamage, which starts the reaction
 * pause and, at zero health, ends in Die; dead_ then stops both paths.
 */
#include "platform/kit/EnemyAI.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/kit/PlayerHealth.h"
#include "platform/kit/Steering.h"
#include "platform/physics/Navigation.h"

namespace platform {

namespace {
Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }
}  // namespace

void EnemyAI::Start() {
  hooks_ = FindCombatHooks(world());
  agent_ = GetComponent<NavMeshAgent>();
}

void EnemyAI::Look(Vector3 me) {
  if (GameObject* t = target_.get()) {
    // A target is dropped only beyond 1.5 times the sight range, so one hovering at the edge is
    // not lost and found repeatedly: with a range of 20 it is kept up to 30.
    const float keep = sightRange * 1.5f;
    if (!t->activeInHierarchy() || Flat(t->transform().position() - me).sqrMagnitude() > keep * keep) target_ = nullptr;
  }
  if (lookLeft_ > 0.0f) return;
  lookLeft_ = lookInterval;
  GameObject* best = nullptr;
  float bestDistance = sightRange * sightRange;
  for (GameObject* candidate : world().GameObjectsWithTag(targetTag)) {
    const float d = Flat(candidate->transform().position() - me).sqrMagnitude();
    if (d <= bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  // When the search finds nobody in sight range, the current target stays, as it may still be
  // within the keep distance.
  if (best) target_ = best;
}

void EnemyAI::Update() {
  if (dead_) return;
  const float dt = world().time().deltaTime();
  lookLeft_ -= dt;
  // Nothing moves between the reads below: each position is read once.
  const Vector3 me = transform().position();
  Look(me);
  if (reactLeft_ > 0.0f) {
    reactLeft_ -= dt;
    Stand();
    return;
  }
  GameObject* t = target_.get();
  if (!t) {
    inReach_ = false;
    attackClock_ = 0.0f;
    Stand();
    return;
  }
  const Vector3 goal = t->transform().position();
  const Vector3 offset = goal - me;
  const Vector3 toTarget = Flat(offset);
  // Reach is measured with height included, while sight and chasing use ground distance only.
  if (offset.magnitude() <= attackRange) {
    if (!inReach_) attackClock_ = 0.0f;
    inReach_ = true;
    Stand();
    TurnTowards(transform(), toTarget, 720.0f * dt, turn_);
    attackClock_ += dt;
    if (attackClock_ >= attackInterval) {
      // Subtracting rather than zeroing keeps the overshoot: with an interval of 1, a clock of
      // 1.05 carries 0.05 into the next attack.
      attackClock_ -= attackInterval;
      AttackHit();
    }
    return;
  }
  inReach_ = false;
  Chase(goal, me, dt);
}

void EnemyAI::Stand() {
  if (NavMeshAgent* agent = agent_.get(); agent && agent->hasPath()) agent->ResetPath();
  // Makes the next chase request a path at once.
  repathLeft_ = 0.0f;
}

void EnemyAI::Chase(Vector3 goal, Vector3 me, float dt) {
  NavMeshAgent* agent = agent_.get();
  repathLeft_ -= dt;
  if (agent && agent->isActiveAndEnabled()) {
    agent->speed = moveSpeed;
    agent->stoppingDistance = attackRange * 0.5f;
    agent->isStopped = false;
    if (repathLeft_ <= 0.0f || !agent->hasPath()) {
      repathLeft_ = repathInterval;
      // A refused destination drops the old path and falls through to the direct step below.
      if (agent->SetDestination(goal)) return;
      agent->ResetPath();
    } else {
      return;
    }
  }
  Vector3 step = Flat(goal - me);
  const float distance = step.magnitude();
  // Stops at half the attack range without overshooting: with range 2 and distance 1.2, a possible
  // 0.3 is cut to 0.2.
  const float move = std::min(moveSpeed * dt, std::max(0.0f, distance - attackRange * 0.5f));
  if (distance > 1e-5f) {
    transform().SetPosition(me + step / distance * move);
    TurnTowards(transform(), step, 720.0f * dt, turn_);
  }
}

void EnemyAI::AttackHit() {
  GameObject* t = target_.get();
  if (!t) return;
  if (auto* health = t->GetComponent<PlayerHealth>()) health->ApplyDamage(attackDamage, &gameObject());
  ++attacks_;
  if (ICombatHooks* hooks = hooks_.get()) hooks->OnAgentAttackHit(*this);
}

void EnemyAI::ApplyDamage(int amount, GameObject* /*source*/) { TakeDamage(amount); }

void EnemyAI::TakeDamage(int amount) {
  if (dead_) return;
  health -= amount;
  ++hitsTaken_;
  reactLeft_ = hitReactionTime;
  if (reactLeft_ > 0.0f) Stand();
  if (health <= 0) Die();
}

void EnemyAI::Die() {
  // Set first so that damage dealt from the kill hook is ignored.
  dead_ = true;
  // An agent killed before Start has not looked up its hooks yet, and the kill would go
  // unreported.
  if (!started()) hooks_ = FindCombatHooks(world());
  if (NavMeshAgent* agent = agent_.get()) agent->ResetPath();
  World& w = world();
  if (minimapMarker) w.Destroy(*minimapMarker);
  gameObject().SetActive(false);
  if (ICombatHooks* hooks = hooks_.get()) hooks->OnAgentKilled(*this);
}

const FieldTable* EnemyAI::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(EnemyAI, health),
      PLATFORM_FIELD(EnemyAI, attackDamage),
      PLATFORM_FIELD(EnemyAI, attackRange),
      PLATFORM_FIELD(EnemyAI, sightRange),
      PLATFORM_FIELD(EnemyAI, moveSpeed),
      PLATFORM_FIELD(EnemyAI, attackInterval),
      PLATFORM_FIELD(EnemyAI, hitReactionTime),
      PLATFORM_FIELD(EnemyAI, targetTag),
      PLATFORM_FIELD(EnemyAI, minimapMarker),
      PLATFORM_FIELD(EnemyAI, target_),
      PLATFORM_FIELD(EnemyAI, dead_),
      PLATFORM_FIELD(EnemyAI, hitsTaken_),
      PLATFORM_FIELD(EnemyAI, attacks_),
  }};
  return &table;
}

}  // namespace platform

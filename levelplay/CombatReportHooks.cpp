// The combat reports into the level controller: what enemy agents, projectiles
// and destructible targets tell GamePlayManager, with the fixed values of level
// play. The reporters find the controller through the "GameController" tag
// (platform/kit/CombatHooks.h).
#include "levelplay/GamePlayManager.h"

#include "platform/core/GameObject.h"
#include "platform/kit/Damageable.h"
#include "platform/kit/DestructibleTarget.h"
#include "platform/kit/EnemyAI.h"
#include "platform/kit/Projectile.h"
#include "platform/physics/Physics.h"

namespace {

constexpr std::int32_t kAgentKillPoints = 500;
constexpr std::int32_t kAgentAttackDamage = 20;
constexpr std::int32_t kDirectHitPlayerDamage = 5;
constexpr std::int32_t kDirectHitAgentDamage = 5;
constexpr std::int32_t kExplosionPlayerDamage = 10;
constexpr std::int32_t kExplosionAgentDamage = 50;

// Passes on the projectile's own damage and owner instead of a fixed value; an object without an
// IDamageable component takes nothing.
void RegularDamage(platform::Projectile& projectile, platform::GameObject& object) {
  if (auto* d = object.GetComponent<platform::IDamageable>()) d->ApplyDamage(projectile.damage, projectile.owner.get());
}

}  // namespace

void GamePlayManager::OnAgentKilled(platform::EnemyAI& /*agent*/) { AddRewardPoints(kAgentKillPoints); }

void GamePlayManager::OnAgentAttackHit(platform::EnemyAI& /*agent*/) { PlayerDamage(kAgentAttackDamage); }

// The reward is set per target, unlike the flat 500 for an agent.
void GamePlayManager::OnTargetDestroyed(platform::DestructibleTarget& target) { AddRewardPoints(target.rewardPoints); }

// The first match wins: an agent that is also tagged "Enemy" loses the fixed 5 and does not take
// projectile.damage as well. An object that matches no branch is ignored.
void GamePlayManager::OnProjectileHit(platform::Projectile& projectile, platform::GameObject& hit) {
  if (hit.CompareTag("Player")) {
    PlayerDamage(kDirectHitPlayerDamage);
  } else if (auto* agent = hit.GetComponent<platform::EnemyAI>()) {
    agent->TakeDamage(kDirectHitAgentDamage);
  } else if (hit.CompareTag("Enemy")) {
    RegularDamage(projectile, hit);
  }
}

// Tests in the same order as OnProjectileHit, on the collider's own game object, but with larger
// fixed values: the player takes 10 instead of 5, an agent 50 instead of 5. Nothing here scales
// with distance, so RegularDamage passes projectile.damage in full.
void GamePlayManager::OnExplosionHit(platform::Projectile& projectile, platform::Collider& collider) {
  platform::GameObject& object = collider.gameObject();
  if (object.CompareTag("Player")) {
    PlayerDamage(kExplosionPlayerDamage);
  } else if (auto* agent = object.GetComponent<platform::EnemyAI>()) {
    agent->TakeDamage(kExplosionAgentDamage);
  } else if (object.CompareTag("Enemy")) {
    RegularDamage(projectile, object);
  }
}

/*
 * These tests check how combat is reported to the level: which numbers reach the GamePlayManager
 * when agents die, attack, or are hit, and when projectiles strike or explode. Each test calls
 * Play first, which loads level 0, confirms the objective and puts the robot at the origin, so
 * positions in the tests are relative to the player. Agent and Shot then add opponents and
 * projectiles, and stepping the world lets them act. Two tallies are compared: the health of the
 * components themselves and the level's own playerCurrentHealth and currentKillPoints, which do
 * not always change by the same amount.
 */
#include <string>

#include "LevelSceneFixture.h"
#include "platform/kit/DestructibleTarget.h"
#include "platform/kit/EnemyAI.h"
#include "platform/kit/PlayerHealth.h"
#include "platform/kit/Projectile.h"
#include "platform/presentation/Input.h"

using namespace platform;
using robo::test::LevelScene;

namespace {

// Twenty steps make one second, so an interval of 0.1 seconds spans two frames.
constexpr float kDt = 0.05f;

class CombatReports : public robo::test::LevelSceneFixture {
 protected:
  // The robot is moved only after the objective is confirmed, because confirming places it at the
  // level's spawn point and would undo an earlier move.
  void Play(int target = 500) {
    LoadLevel(0, [=](GamePlayManager& g, LevelScene&, World&) {
      for (auto& level : g.levelmanager) level->requiredKillPonts = target;
    });
    gpm().ButtonObjectiveOK();
    Step(kDt);
    robot().transform().SetPosition({0.0f, 0.0f, 0.0f});
  }
  GameObject& robot() { return *s.robots[0]; }

  // The edit runs after the defaults are set, so a test can override health or the marker. The tag
  // "Enemy" matters, since projectiles choose their effect by tag.
  EnemyAI& Agent(Vector3 at, int health = 100, std::function<void(EnemyAI&)> edit = {}) {
    auto& o = world().CreateGameObject("Agent");
    o.tag = "Enemy";
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>();
    auto& marker = world().CreateGameObject("Marker", &o.transform());
    return o.AddComponent<EnemyAI>([&](EnemyAI& a) {
      a.health = health;
      a.minimapMarker = &marker;
      if (edit) edit(a);
    });
  }
  // The second argument is a point to fly at, not a direction; the rotation is built from the
  // difference of the two. The damage of 40 applies only where the level has no fixed value of its
  // own.
  Projectile& Shot(Vector3 at, Vector3 towards, std::function<void(Projectile&)> edit = {}) {
    auto& o = world().CreateGameObject("Shot");
    o.tag = "Projectile";
    o.transform().SetPositionAndRotation(at, Quaternion::LookRotation(towards - at));
    return o.AddComponent<Projectile>([&](Projectile& p) {
      p.damage = 40;
      if (edit) edit(p);
    });
  }
};

TEST_F(CombatReports, KillingOneAgentWithATargetOf500CompletesTheLevel) {
  Play(500);
  EnemyAI& agent = Agent({0.0f, 0.0f, 30.0f}, 30);
  Step(kDt);
  // Taken while the agent lives, so the reference can later show that the marker was destroyed
  // along with its agent.
  const Ref<GameObject> marker = agent.minimapMarker;
  // Health goes 30, 10, -10: it is not clamped at zero, and a hit that leaves the agent alive
  // reports no points.
  agent.TakeDamage(20);
  EXPECT_EQ(agent.health, 10);
  EXPECT_TRUE(agent.reacting());
  EXPECT_EQ(gpm().currentKillPoints, 0);
  agent.TakeDamage(20);
  EXPECT_EQ(agent.health, -10);
  EXPECT_FALSE(agent.gameObject().activeSelf());
  EXPECT_EQ(gpm().currentKillPoints, 500);
  EXPECT_TRUE(gpm().panelLevelComplete->activeSelf());
  Step(kDt);
  EXPECT_FALSE(marker);
  agent.TakeDamage(20);  // a dead agent reports nothing more
  EXPECT_EQ(gpm().currentKillPoints, 500);
}

TEST_F(CombatReports, AnAttackAlwaysCostsThePlayer20) {
  Play();
  auto& health = robot().AddComponent<PlayerHealth>();
  Agent({0.0f, 0.0f, 1.5f}, 100, [](EnemyAI& a) {
    a.attackDamage = 7;
    a.attackInterval = 0.5f;
  });
  // Just past one interval of 0.5 seconds, so exactly one attack has landed. PlayerHealth loses
  // the configured 7, while the level takes a fixed 20.
  AdvanceSeconds(0.55f, kDt);
  EXPECT_FLOAT_EQ(gpm().playerCurrentHealth, 80.0f);
  EXPECT_FLOAT_EQ(health.health(), 93.0f);
  AdvanceSeconds(0.5f, kDt);
  EXPECT_FLOAT_EQ(gpm().playerCurrentHealth, 60.0f);
  EXPECT_FLOAT_EQ(gpm().healthBar->fillAmount(), 0.6f);
}

TEST_F(CombatReports, AnExplosionCoveringThePlayerReports10PerCollider) {
  Play();
  // The loss of 20 below is twice 10: this sphere counts beside a collider the robot already has.
  robot().AddComponent<SphereCollider>();
  Projectile& p = Shot({1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, [](Projectile& p) { p.explosive = true; });
  Step(kDt);
  p.Explode();
  EXPECT_FLOAT_EQ(gpm().playerCurrentHealth, 80.0f);
}

TEST_F(CombatReports, ProjectileHitsUseTheFixedValuesOfLevelPlay) {
  // The high target keeps the level running through all the hits; a completed level would ignore
  // later reports.
  Play(100000);
  EnemyAI& agent = Agent({0.0f, 0.0f, 20.0f}, 100, [](EnemyAI& a) { a.sightRange = 0.0f; });
  auto& enemyProp = world().CreateGameObject("Crate");
  enemyProp.tag = "Enemy";
  enemyProp.transform().SetPosition({20.0f, 0.0f, 0.0f});
  enemyProp.AddComponent<BoxCollider>();
  auto& crate = enemyProp.AddComponent<DestructibleTarget>([](DestructibleTarget& t) { t.rewardPoints = 250; });
  // Tests false once the crate is destroyed; the plain reference must not be used after that
  // point.
  const Ref<DestructibleTarget> crateRef(crate);
  auto& plainProp = world().CreateGameObject("Barrel");
  plainProp.transform().SetPosition({-20.0f, 0.0f, 0.0f});
  plainProp.AddComponent<BoxCollider>();
  auto& barrel = plainProp.AddComponent<DestructibleTarget>();
  Step(kDt);

  Shot({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 30.0f});  // direct hit on the agent
  Shot({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f});  // direct hit on the player
  Shot({10.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f});  // the "Enemy" crate: regular damage
  Shot({-10.0f, 0.0f, 0.0f}, {-30.0f, 0.0f, 0.0f});  // untagged barrel: nothing
  AdvanceSeconds(1.0f, kDt);
  // The agent and the player each lose a fixed 5 instead of the shot's 40, while the crate takes
  // the full 40 and drops from 100 to 60.
  EXPECT_EQ(agent.health, 95);
  EXPECT_FLOAT_EQ(gpm().playerCurrentHealth, 95.0f);
  EXPECT_EQ(crate.hitPoints, 60);
  EXPECT_EQ(barrel.hitPoints, 100);

  Shot({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 30.0f}, [](Projectile& p) { p.explosive = true; });
  AdvanceSeconds(1.0f, kDt);
  // An explosive shot costs the agent 50, again whatever its damage: 95 becomes 45.
  EXPECT_EQ(agent.health, 45);

  // Two more hits of 40 exceed the crate's remaining 60. Its death is logged once and pays its own
  // rewardPoints of 250.
  Shot({10.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f});
  Shot({10.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}, [](Projectile& p) { p.speed = 20.0f; });
  AdvanceSeconds(1.0f, kDt);
  EXPECT_FALSE(crateRef);  // destroyed
  EXPECT_EQ(log().Count("Enemy Dino Dead"), 1u);
  EXPECT_EQ(gpm().currentKillPoints, 250);
}

TEST_F(CombatReports, IgnoredTagsAndTheOwnerAreNeverHit) {
  Play();
  EnemyAI& agent = Agent({0.0f, 0.0f, 20.0f}, 100, [](EnemyAI& a) { a.sightRange = 0.0f; });
  Step(kDt);
  Shot({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 30.0f}, [](Projectile& p) { p.ignoreTags = {"Enemy"}; });
  Shot({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f}, [&](Projectile& p) { p.owner = &robot(); });
  AdvanceSeconds(1.0f, kDt);
  EXPECT_EQ(agent.health, 100);
  EXPECT_FLOAT_EQ(gpm().playerCurrentHealth, 100.0f);

  // The owner is also spared by the blast itself, although the robot stands one unit away from it.
  Projectile& blast = Shot({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}, [&](Projectile& p) {
    p.explosive = true;
    p.owner = &robot();
  });
  Step(kDt);
  blast.Explode();
  EXPECT_FLOAT_EQ(gpm().playerCurrentHealth, 100.0f);
}

TEST_F(CombatReports, HeldFireFiresTheChosenWeaponUntilReleasedOrDisabled) {
  Play();
  auto& shooter = *robot().GetComponent<FlyPlayerShooter>();
  auto& controller = *robot().GetComponent<WeaponController>();
  auto& projectile = world().CreateTemplate("Bullet");
  projectile.AddComponent<Projectile>();
  auto& second = robot().AddComponent<WeaponLauncher>([&](WeaponLauncher& l) {
    l.projectile = &projectile;
    l.fireInterval = 0.1f;
  });
  // Appended behind the launcher already in the list, so it gets index 1, the value given to
  // StartShooting.
  controller.launchers.emplace_back(&second);
  ASSERT_EQ(shooter.weapon.get(), &controller);
  shooter.StartShooting(1);
  StepFrames(20, kDt);  // one second: a shot every other frame
  EXPECT_EQ(second.shotsFired(), 10);
  shooter.StopShooting();
  StepFrames(10, kDt);
  EXPECT_EQ(second.shotsFired(), 10);
  shooter.StartShooting(1);
  // A fresh press fires on the very next frame, without waiting out an interval.
  Step(kDt);
  EXPECT_EQ(second.shotsFired(), 11);
  // Deactivation must clear the held state, or the robot would go on shooting by itself once it is
  // active again.
  robot().SetActive(false);
  EXPECT_FALSE(shooter.shooting);
  robot().SetActive(true);
  StepFrames(10, kDt);
  EXPECT_EQ(second.shotsFired(), 11);
}

}  // namespace

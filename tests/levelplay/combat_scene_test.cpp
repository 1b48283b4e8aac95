// A small level played only through input: a robot with a gun meets two enemy
// agents that notice it, chase it over the navigation mesh and hurt it; the robot
// shoots both, and the level completes on the kill points their deaths report.
// The pilot below plays as a player would, from what the scene shows: it steers
// towards the nearest enemy with the movement axes and holds "Fire1" while one is
// in front of it.

#include <cmath>

#include "LevelSceneFixture.h"
#include "platform/kit/EnemyAI.h"
#include "platform/kit/InputButtonBinding.h"
#include "platform/kit/Projectile.h"
#include "platform/physics/Navigation.h"
#include "platform/presentation/Input.h"

using namespace platform;
using robo::test::LevelScene;

namespace {

constexpr float kDt = 1.0f / 30.0f;

class CombatScene : public robo::test::LevelSceneFixture {
 protected:
  void Build() {
    LoadLevel(0, [this](GamePlayManager& g, LevelScene& s, World& w) {
      g.levelmanager[0]->requiredKillPonts = 1000;
      g.levelmanager[0]->coinReward = 120;
      auto& ground = w.CreateGameObject("Ground");
      ground.AddComponent<NavMeshSurface>([](NavMeshSurface& n) {
        n.grid = NavGrid({-30.0f, 0.0f, -30.0f}, 1.0f, 60, 60);
        n.grid.SetBlockedArea({2.0f, 0.0f, 6.0f}, {6.0f, 0.0f, 7.0f});  // a wall between them and the robot
      });
      auto& bullet = w.CreateTemplate("Bullet");
      bullet.tag = "Projectile";
      bullet.AddComponent<Projectile>([](Projectile& p) {
        p.speed = 30.0f;
        p.lifetime = 1.0f;
      });
      GameObject& robot = *s.robots[0];
      auto* launcher = robot.GetComponent<WeaponLauncher>();
      launcher->projectile = &bullet;
      launcher->fireInterval = 0.2f;
      launcher->muzzleOffset = {0.0f, 0.0f, 0.8f};
      auto* shooter = robot.GetComponent<FlyPlayerShooter>();
      // The robot's control layer maps the fire button to its shooter.
      auto& controls = g.canvasRobot->gameObject();
      controls.AddComponent<InputButtonBinding>([&](InputButtonBinding& b) {
        b.button = "Fire1";
        b.target = shooter;
        b.onDown = "StartShooting";
        b.downArg = 0;
        b.onUp = "StopShooting";
      });
      Transform& content = *s.levels[0]->transform().Find("Content");
      enemies[0] = &Enemy(w, content, {4.0f, 0.0f, 14.0f}, 20, 0.25f);
      enemies[1] = &Enemy(w, content, {14.0f, 0.0f, 16.0f}, 60, 0.0f);  // tough, shrugs hits off
    });
  }

  EnemyAI& Enemy(World& w, Transform& parent, Vector3 at, int health, float reaction) {
    auto& o = w.CreateGameObject("Dino", &parent);
    o.tag = "Enemy";
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {1.2f, 2.0f, 1.2f}; });
    o.AddComponent<NavMeshAgent>();
    auto& marker = w.CreateGameObject("MinimapMarker", &o.transform());
    return o.AddComponent<EnemyAI>([&](EnemyAI& a) {
      a.health = health;
      a.hitReactionTime = reaction;
      a.moveSpeed = 4.0f;
      a.sightRange = 25.0f;
      a.attackRange = 2.0f;
      a.attackInterval = 0.8f;
      a.minimapMarker = &marker;
    });
  }

  // One frame of the pilot: axes towards the nearest living enemy, fire held
  // while it is roughly ahead.
  void Pilot() {
    Input& input = Input::Of(world());
    const Transform& robot = s.robots[0]->transform();
    EnemyAI* nearest = nullptr;
    float best = 1e9f;
    for (EnemyAI* e : enemies) {
      if (!e || !e->gameObject().activeInHierarchy()) continue;
      const float d = Vector3::Distance(e->transform().position(), robot.position());
      if (d < best) {
        best = d;
        nearest = e;
      }
    }
    if (!nearest) {
      input.SetAxis("Horizontal", 0.0f);
      input.SetAxis("Vertical", 0.0f);
      if (firing) input.ReleaseButton("Fire1");
      firing = false;
      return;
    }
    Vector3 to = nearest->transform().position() - robot.position();
    to.y = 0.0f;
    const Vector3 dir = to.normalized();
    Vector3 facing = robot.forward();
    facing.y = 0.0f;
    const float aim = Vector3::Dot(facing.normalized(), dir);
    // Close in; near it, stand and only turn (a touch of the stick) when it is off aim.
    const float go = best > 5.0f ? 1.0f : (aim > 0.97f ? 0.0f : 0.05f);
    input.SetAxis("Horizontal", dir.x * go);
    input.SetAxis("Vertical", dir.z * go);
    const bool ahead = aim > 0.97f && best < 14.0f;
    if (ahead && !firing) input.PressButton("Fire1");
    if (!ahead && firing) input.ReleaseButton("Fire1");
    firing = ahead;
  }

  EnemyAI* enemies[2] = {nullptr, nullptr};
  bool firing = false;
};

TEST_F(CombatScene, ARobotDrivenByInputKillsTwoChasingAgentsAndCompletesTheLevel) {
  Build();
  GamePlayManager& g = gpm();
  g.ButtonObjectiveOK();  // the player taps OK on the objective panel
  Step(kDt);
  ASSERT_TRUE(s.robots[0]->activeSelf());
  ASSERT_EQ(g.killPointText->text, "0 / 1000");

  bool chased = false;
  bool sawFirstKill = false;
  int frames = 0;
  for (; frames < 30 * 40 && !g.levelEnded(); ++frames) {
    Pilot();
    Step(kDt);
    for (EnemyAI* e : enemies)
      if (e->target() == s.robots[0] && !e->inReach() && e->GetComponent<NavMeshAgent>()->hasPath()) chased = true;
    if (!sawFirstKill && g.currentKillPoints == 500) {
      sawFirstKill = true;
      EXPECT_EQ(g.killPointText->text, "500 / 1000");
    }
  }
  SCOPED_TRACE("frames played: " + std::to_string(frames));
  EXPECT_TRUE(chased);
  EXPECT_TRUE(sawFirstKill);
  for (EnemyAI* e : enemies) {
    EXPECT_TRUE(e->isDead());
    EXPECT_FALSE(e->gameObject().activeSelf());
    EXPECT_FALSE(e->minimapMarker);
  }
  EXPECT_GT(enemies[1]->attacksMade(), 0);
  EXPECT_LT(g.playerCurrentHealth, 100.0f);
  EXPECT_GT(g.playerCurrentHealth, 0.0f);
  EXPECT_FLOAT_EQ(g.healthBar->fillAmount(), g.playerCurrentHealth / 100.0f);
  EXPECT_EQ(g.currentKillPoints, 1000);
  EXPECT_EQ(g.killPointText->text, "1000 / 1000");
  EXPECT_TRUE(g.panelLevelComplete->activeSelf());
  EXPECT_FALSE(g.panelLevelFailed->activeSelf());
  EXPECT_EQ(PlayerData::Coins(), 620);
  EXPECT_EQ(g.levelCompleteCoinText->text, "120");
}

}  // namespace

/*
 * Runs the kit's gameplay components in a simulated world and checks the outcome after a number of
 * frames. A test builds its objects, sets axes, keys or positions, steps the world and reads back
 * positions, counters or recorded calls. Combat reports go to hooks on the object tagged
 * GameController when there are some; without them a projectile takes its own damage off the
 * target. Hunt extends the common fixture with a walkable grid, a player and one enemy that starts
 * too far away to see it.
 */
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/kit/CarChaseCamera.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CombatHooks.h"
#include "platform/kit/DestructibleTarget.h"
#include "platform/kit/EnemyAI.h"
#include "platform/kit/FlightCamera.h"
#include "platform/kit/FlightController.h"
#include "platform/kit/InputButtonBinding.h"
#include "platform/kit/Minimap.h"
#include "platform/kit/PlayerHealth.h"
#include "platform/kit/Projectile.h"
#include "platform/kit/RobotChaseCamera.h"
#include "platform/kit/RobotController.h"
#include "platform/kit/StarEffect.h"
#include "platform/kit/WeaponController.h"
#include "platform/kit/WeaponLauncher.h"
#include "platform/physics/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/presentation/Input.h"
#include "platform/presentation/ParticleSystem.h"
#include "support/Expect.h"
#include "support/WorldFixture.h"

using namespace platform;
using robo::test::ExpectNear;

namespace {

// Twenty frames make one second, the rate behind the frame counts and distances expected below.
constexpr float kDt = 0.05f;

// Records the handlers called on it.
class Recorder final : public Behaviour<Recorder> {
 public:
  std::vector<std::string> calls;
  void Down() { calls.push_back("Down"); }
  void Up() { calls.push_back("Up"); }
  // Bindings call Down and Up by name through this table.
  const HandlerTable* Handlers() const override {
    static const HandlerTable table{{PLATFORM_HANDLER(Recorder, Down), PLATFORM_HANDLER(Recorder, Up)}};
    return &table;
  }
};

class Kit : public robo::test::WorldFixture {
 protected:
  Input& input() { return Input::Of(world()); }
  // Degrees from +Z towards +X: a forward of (1, 0, 0) gives 90. The range is -180 to 180, so half
  // a turn can come out with either sign.
  float Heading(const Transform& t) {
    Vector3 f = t.forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
  }
};

TEST_F(Kit, TheRobotWalksFromTheAxesFacesItsMotionAndStopsWhenDisabled) {
  auto& robot = world().CreateGameObject("Robot").AddComponent<RobotController>([](RobotController& r) {
    r.moveSpeed = 4.0f;
  });
  // There is no walkable surface in this world, so the height of 2 has to stay as it is.
  robot.transform().SetPosition({0, 2, 0});
  input().SetAxis("Horizontal", 1.0f);
  AdvanceSeconds(1.0f, kDt);
  ExpectNear(robot.transform().position(), {4.0f, 2, 0}, 1e-3f);
  EXPECT_NEAR(Heading(robot.transform()), 90.0f, 0.5f);
  // The axis goes back to 0 so that the motion below comes from the two keys alone.
  input().SetAxis("Horizontal", 0.0f);
  input().PressKey(KeyCode::W);
  input().PressKey(KeyCode::D);
  Step(kDt);
  const Vector3 before = robot.transform().position();
  Step(kDt);
  const Vector3 step = robot.transform().position() - before;
  // 4 units/s for 0.05 s is 0.2 units. Adding the two directions without normalizing would give
  // about 0.28.
  EXPECT_NEAR(step.magnitude(), 4.0f * kDt, 1e-4f);  // a diagonal is no faster
  robot.SetEnabled(false);
  const Vector3 held = robot.transform().position();
  AdvanceSeconds(1.0f, kDt);
  ExpectNear(robot.transform().position(), held);
}

TEST_F(Kit, WalkersKeepToTheWalkableGroundAndSlideAlongWalls) {
  world().CreateGameObject("Ground").AddComponent<NavMeshSurface>([](NavMeshSurface& n) {
    // Twenty by twenty cells of size 1 from (-10, -10), so x and z run from -10 to 10.
    n.grid = NavGrid({-10, 0, -10}, 1.0f, 20, 20);
    // The area from 3.2 to 3.8 lies inside the cells between 3 and 4, and touching a cell blocks
    // all of it.
    n.grid.SetBlockedArea({-10, 0, 3.2f}, {10, 0, 3.8f});  // a wall across z = 3..4
  });
  auto& robot = world().CreateGameObject("Robot").AddComponent<RobotController>();
  auto& car = world().CreateGameObject("Car").AddComponent<CarController>();
  car.transform().SetPosition({5, 0, 0});
  input().SetAxis("Vertical", 1.0f);
  // The sideways part is what remains of the motion once the wall stops the way forward.
  input().SetAxis("Horizontal", 0.5f);
  AdvanceSeconds(3.0f, kDt);
  EXPECT_LT(robot.transform().position().z, 3.0f);
  // Close to the wall, so it was the wall that stopped the robot and not a lack of time.
  EXPECT_GT(robot.transform().position().z, 2.5f);
  EXPECT_GT(robot.transform().position().x, 3.0f);  // it slid along the wall
  EXPECT_LT(car.transform().position().z, 3.0f);
  // Without the ground rule the grid no longer holds the robot, and it passes through the blocked
  // row.
  robot.stayOnGround = false;
  AdvanceSeconds(1.0f, kDt);
  EXPECT_GT(robot.transform().position().z, 4.0f);
}

// A ground form placed where a flyer was (a form change in the air) comes down to
// the walkable ground instead of walking in the air; off the grid it keeps its height.
TEST_F(Kit, WalkersAboveTheGroundFallToIt) {
  world().CreateGameObject("Ground").AddComponent<NavMeshSurface>([](NavMeshSurface& n) {
    n.grid = NavGrid({-10, 0, -10}, 1.0f, 20, 20);
  });
  auto& robot = world().CreateGameObject("Robot").AddComponent<RobotController>();
  auto& car = world().CreateGameObject("Car").AddComponent<CarController>();
  auto& outside = world().CreateGameObject("Outside").AddComponent<RobotController>();
  robot.transform().SetPosition({0, 15, 0});
  car.transform().SetPosition({5, 5, 0});
  // x 40 is beyond the grid's edge at 10, so there is no ground to fall to.
  outside.transform().SetPosition({40, 15, 0});
  Step(kDt);
  EXPECT_LT(robot.transform().position().y, 15.0f);
  EXPECT_GT(robot.transform().position().y, 14.0f);  // it falls, it is not put down
  AdvanceSeconds(3.0f, kDt);
  // By now the fall has ended exactly on the ground, neither below it nor hovering.
  ExpectNear(robot.transform().position(), {0, 0, 0}, 1e-4f);
  ExpectNear(car.transform().position(), {5, 0, 0}, 1e-4f);
  ExpectNear(outside.transform().position(), {40, 15, 0}, 1e-4f);
  input().SetAxis("Horizontal", 1.0f);
  AdvanceSeconds(0.5f, kDt);
  // Walking on the ground must not lift or sink the robot, not even by a rounding error.
  EXPECT_FLOAT_EQ(robot.transform().position().y, 0.0f);
  EXPECT_GT(robot.transform().position().x, 2.0f);
}

TEST_F(Kit, TheCarTurnsOnItsTurningRadius) {
  auto& car = world().CreateGameObject("Car").AddComponent<CarController>([](CarController& c) {
    c.maxSpeed = 10.0f;
    // Enough to reach full speed within the first frame, so the whole turn is driven at 10
    // units/s.
    c.acceleration = 1e6f;
    c.turningRadius = 5.0f;
  });
  input().SetAxis("Vertical", 1.0f);
  input().SetAxis("Horizontal", 1.0f);
  Step(kDt);
  // Half a circle of radius 5 is 5π units: at 10 units/s, π/2 seconds.
  const int frames = static_cast<int>(std::lround(Mathf::PI * 0.5f / kDt));
  // The circle's centre lies one radius to the right of the start, at (5, 0, 0). Checking every
  // frame catches a path that drifts off and returns.
  for (int i = 0; i < frames; ++i) {
    Step(kDt);
    EXPECT_NEAR(Vector3::Distance(car.transform().position(), {5, 0, 0}), 5.0f, 0.05f);  // on the circle
  }
  // The frame count rounds 31.4 down to 31. At 0.5 units a frame that is 15.5 units, or 3.1
  // radians on a radius of 5, about 178 degrees; one frame more gives about 183, which reads as
  // -177. Hence the absolute value and the tolerance.
  EXPECT_NEAR(std::fabs(Heading(car.transform())), 180.0f, 6.0f);
  EXPECT_NEAR(car.transform().position().x, 10.0f, 0.1f);
  EXPECT_NEAR(car.speed(), 10.0f, 1e-3f);
  input().SetAxis("Vertical", 0.0f);
  AdvanceSeconds(1.0f, kDt);
  // Without throttle the speed ends at exactly 0 and does not swing into reverse.
  EXPECT_FLOAT_EQ(car.speed(), 0.0f);
}

TEST_F(Kit, TheFlyerHoldsItsHeightAndClimbsWithinItsLimits) {
  // Two seconds of climbing at 5 units/s from height 6 would reach 16, so the limit of 8 is what
  // ends the climb.
  auto& bat = world().CreateGameObject("Bat").AddComponent<FlightController>([](FlightController& f) {
    f.speed = 10.0f;
    f.climbRate = 5.0f;
    f.maxHeight = 8.0f;
  });
  bat.transform().SetPosition({0, 6, 0});
  input().SetAxis("Vertical", 1.0f);
  AdvanceSeconds(1.0f, kDt);
  EXPECT_FLOAT_EQ(bat.transform().position().y, 6.0f);
  EXPECT_GT(bat.transform().position().z, 8.0f);
  input().PressKey(KeyCode::E);
  AdvanceSeconds(2.0f, kDt);
  EXPECT_FLOAT_EQ(bat.transform().position().y, 8.0f);
}

TEST_F(Kit, CamerasAndTheMinimapFollowTheirTargets) {
  auto& robot = world().CreateGameObject("Robot");
  // Turned by 90 degrees, the robot's forward points along +X and its right along -Z. The offset
  // (0, 3, -6) therefore becomes (-6, 3, 0) and puts the chase camera at (-1, 3, 5); the flight
  // camera's (1, 0, 0) becomes (0, 0, -1) and gives (5, 0, 4).
  robot.transform().SetPositionAndRotation({5, 0, 5}, Quaternion::Euler(0, 90, 0));
  auto& chase = world().CreateGameObject("Cam").AddComponent<RobotChaseCamera>([&](RobotChaseCamera& c) {
    c.target = &robot.transform();
    c.offset = {0, 3, -6};
  });
  auto& carCam = world().CreateGameObject("CarCam").AddComponent<CarChaseCamera>([&](CarChaseCamera& c) {
    c.playerCar = &robot.transform();
    c.offset = {0, 2, -4};
  });
  auto& flyCam = world().CreateGameObject("FlyCam").AddComponent<FlightCamera>([&](FlightCamera& c) {
    c.target = &robot;
    c.offset = {1, 0, 0};
  });
  auto& map = world().CreateGameObject("Map").AddComponent<Minimap>([&](Minimap& m) {
    m.target = &robot;
    m.height = 30.0f;
  });
  Step(kDt);
  ExpectNear(chase.transform().position(), {-1, 3, 5});
  ExpectNear(carCam.transform().position(), {1, 2, 5});
  ExpectNear(flyCam.transform().position(), {5, 0, 4});
  ExpectNear(map.transform().position(), {5, 30, 5});
  // The camera aims at a point lookHeight above the robot's position, not at the position itself.
  Vector3 look = (robot.transform().position() + Vector3{0, chase.lookHeight, 0} - chase.transform().position()).normalized();
  ExpectNear(chase.transform().forward(), look, 1e-3f);
  // Only the position changes. The robot keeps its turn, so the offset still points along -X.
  robot.transform().SetPosition({0, 0, 0});
  flyCam.target = nullptr;
  Step(kDt);
  ExpectNear(chase.transform().position(), {-6, 3, 0});
  ExpectNear(flyCam.transform().position(), {5, 0, 4});  // no target: stays
  EXPECT_NE(Camera::Main(world()), &chase);  // not tagged as the main camera
}

TEST_F(Kit, AStarEffectPlaysItsBurstEachTimeItIsShown) {
  auto& star = world().CreateGameObject("Star");
  // Hidden while the effect and its burst are added, so that the activation below is the first
  // showing and the count of 1 includes nothing from the setup.
  star.SetActive(false);
  auto& effect = star.AddComponent<StarEffect>();
  auto& burst = world().CreateGameObject("Burst", &star.transform()).AddComponent<ParticleSystem>();
  star.SetActive(true);
  EXPECT_TRUE(burst.isPlaying());
  EXPECT_EQ(effect.timesShown(), 1);
}

TEST_F(Kit, ALauncherFiresAtItsOwnRateOnlyWhileEnabledAndGivesItsShotsAnOwner) {
  auto& bullet = world().CreateTemplate("Bullet");
  bullet.AddComponent<Projectile>();
  auto& tank = world().CreateGameObject("Tank");
  auto& turret = world().CreateGameObject("Turret", &tank.transform());
  turret.transform().SetPosition({0, 0, 2});
  auto& slow = turret.AddComponent<WeaponLauncher>([&](WeaponLauncher& l) {
    l.projectile = &bullet;
    l.fireInterval = 0.5f;
  });
  auto& fast = turret.AddComponent<WeaponLauncher>([&](WeaponLauncher& l) {
    l.projectile = &bullet;
    l.fireInterval = 0.1f;
  });
  auto& weapons = tank.AddComponent<WeaponController>();
  // Nobody filled this list: the controller found both launchers on its child, in the order they
  // were added, which gives slow index 0 and fast index 1.
  ASSERT_EQ(weapons.launchers.size(), 2u);
  int fired[2] = {0, 0};
  // Twenty frames are one second. An interval of 0.5 s allows shots at 0 and 0.5; one of 0.1 s
  // allows a shot every second frame, ten in all.
  for (int frame = 0; frame < 20; ++frame) {
    fired[0] += weapons.LaunchWeapon(0) ? 1 : 0;
    fired[1] += weapons.LaunchWeapon(1) ? 1 : 0;
    Step(kDt);
  }
  EXPECT_EQ(fired[0], 2);
  EXPECT_EQ(fired[1], 10);
  // An index outside the list, negative included, is answered with false.
  EXPECT_FALSE(weapons.LaunchWeapon(2));
  EXPECT_FALSE(weapons.LaunchWeapon(-1));
  auto shots = world().FindObjectsOfType<Projectile>();
  ASSERT_FALSE(shots.empty());
  // The owner is the tank, although the launchers sit on the turret below it.
  EXPECT_EQ(shots.front()->owner.get(), &tank);
  // The second that follows is longer than both intervals, so only being disabled can hold the
  // slow launcher back.
  slow.SetEnabled(false);
  AdvanceSeconds(1.0f, kDt);
  EXPECT_FALSE(slow.Shoot());
  EXPECT_TRUE(fast.Shoot());
}

// Records the hooks' calls, in place of the game's level controller.
class HookRecorder final : public Behaviour<HookRecorder>, public ICombatHooks {
 public:
  // Each entry holds the kind of report and a detail such as a name or the points, so comparing
  // the list checks order and subject at once.
  std::vector<std::string> calls;
  void OnAgentKilled(EnemyAI&) override { calls.push_back("killed"); }
  void OnAgentAttackHit(EnemyAI&) override { calls.push_back("attack"); }
  void OnTargetDestroyed(DestructibleTarget& t) override { calls.push_back("target " + std::to_string(t.rewardPoints)); }
  void OnProjectileHit(Projectile&, GameObject& hit) override { calls.push_back("hit " + hit.name); }
  void OnExplosionHit(Projectile&, Collider& c) override { calls.push_back("blast " + c.gameObject().name); }
};

TEST_F(Kit, WithoutHooksTheWeaponsDealTheirConfiguredDamage) {
  auto& crate = world().CreateGameObject("Crate");
  crate.transform().SetPosition({0, 0, 10});
  crate.AddComponent<BoxCollider>();
  auto& target = crate.AddComponent<DestructibleTarget>();
  EXPECT_EQ(target.hitPoints, 100);
  EXPECT_EQ(target.rewardPoints, 500);
  // Turns empty when the component is destroyed. The plain reference must not be used after that.
  Ref<DestructibleTarget> alive(target);
  // Three hits of 40 take 100 down to 60, 20 and below 0, so the third destroys the crate. Each
  // shot gets half a second to fly the 10 units.
  for (int i = 0; i < 3; ++i) {
    auto& shot = world().CreateGameObject("Shot");
    shot.tag = "Projectile";
    shot.AddComponent<Projectile>([](Projectile& p) { p.damage = 40; });
    AdvanceSeconds(0.5f, kDt);
  }
  EXPECT_FALSE(alive);  // destroyed at the end of the frame of the third hit
  EXPECT_EQ(log().Count("Enemy Dino Dead"), 1u);
  EXPECT_EQ(world().Find("Crate"), nullptr);
}

TEST_F(Kit, WithHooksOnTheGameControllerEveryReportGoesToThem) {
  auto& gc = world().CreateGameObject("GC");
  // The tag is how the weapons find the hooks.
  gc.tag = "GameController";
  auto& hooks = gc.AddComponent<HookRecorder>();
  auto& crate = world().CreateGameObject("Crate");
  crate.transform().SetPosition({0, 0, 10});
  crate.AddComponent<BoxCollider>();
  auto& target = crate.AddComponent<DestructibleTarget>([](DestructibleTarget& t) { t.rewardPoints = 70; });
  auto& shot = world().CreateGameObject("Shot");
  shot.tag = "Projectile";
  shot.AddComponent<Projectile>();
  AdvanceSeconds(0.5f, kDt);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"hit Crate"}));
  EXPECT_EQ(target.hitPoints, 100);  // the hook decides the damage
  // Applied directly, without a projectile, so the list gains the target's report but no second
  // hit.
  target.ApplyDamage(100, nullptr);
  // With the crate gone, it cannot add an entry of its own to the blast.
  Step(kDt);  // the target's destruction happens at the end of the frame
  auto& blast = world().CreateGameObject("Blast");
  blast.transform().SetPosition({0, 0, 8});
  auto& bomb = blast.AddComponent<Projectile>([](Projectile& p) { p.explosive = true; });
  auto& wall = world().CreateGameObject("Wall");
  wall.transform().SetPosition({0, 0, 9});
  wall.AddComponent<BoxCollider>();
  // A second collider on the same object: the blast reports per collider, so the wall appears
  // twice.
  wall.AddComponent<SphereCollider>();
  // Called with no frame in between, so the bomb is still at z 8, one unit from the wall.
  bomb.Explode();
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"hit Crate", "target 70", "blast Wall", "blast Wall"}));
}

// The player stands at the origin and the agent 10 units away with a sight of 8, so nothing starts
// until a test moves the player. The grid covers -20 to 20 both ways.
class Hunt : public Kit {
 protected:
  Hunt() {
    world().CreateGameObject("Ground").AddComponent<NavMeshSurface>([](NavMeshSurface& n) {
      n.grid = NavGrid({-20, 0, -20}, 1.0f, 40, 40);
    });
    auto& gc = world().CreateGameObject("GC");
    gc.tag = "GameController";
    hooks = &gc.AddComponent<HookRecorder>();
    player = &world().CreateGameObject("Player");
    player->tag = "Player";
    health = &player->AddComponent<PlayerHealth>();
    auto& o = world().CreateGameObject("Agent");
    o.transform().SetPosition({0, 0, 10});
    o.AddComponent<NavMeshAgent>();
    agent = &o.AddComponent<EnemyAI>([](EnemyAI& a) {
      a.sightRange = 8.0f;
      a.moveSpeed = 4.0f;
      a.attackRange = 2.0f;
      a.attackInterval = 1.0f;
      a.attackDamage = 15;
    });
  }
  GameObject* player = nullptr;
  PlayerHealth* health = nullptr;
  EnemyAI* agent = nullptr;
  HookRecorder* hooks = nullptr;
};

TEST_F(Hunt, AnAgentNoticesThePlayerInSightChasesItAndAttacksOnATimer) {
  AdvanceSeconds(1.0f, kDt);
  EXPECT_EQ(agent->target(), nullptr);  // 10 units away, sight 8
  ExpectNear(agent->transform().position(), {0, 0, 10});
  // Now 7 units away, within sight.
  player->transform().SetPosition({0, 0, 3});
  AdvanceSeconds(0.3f, kDt);
  EXPECT_EQ(agent->target(), player);
  EXPECT_TRUE(agent->GetComponent<NavMeshAgent>()->hasPath());
  // The agent has to close from 7 units to its reach of 2; 5 units at 4 units/s take 1.25 s.
  AdvanceSeconds(1.5f, kDt);
  EXPECT_TRUE(agent->inReach());
  const int before = agent->attacksMade();
  AdvanceSeconds(2.0f, kDt);
  // One attack a second gives two in this window, or three when one falls on each edge.
  EXPECT_GE(agent->attacksMade() - before, 2);
  EXPECT_LE(agent->attacksMade() - before, 3);
  // The recorder changes no health, so the 15 points per attack are taken by the agent even with
  // hooks present.
  EXPECT_FLOAT_EQ(health->health(), 100.0f - 15.0f * static_cast<float>(agent->attacksMade()));
  EXPECT_EQ(static_cast<int>(std::count(hooks->calls.begin(), hooks->calls.end(), "attack")), agent->attacksMade());
}

TEST_F(Hunt, AHitStopsTheAgentForItsReactionAndDeathDeactivatesItAndRemovesItsMarker) {
  auto& marker = world().CreateGameObject("Marker", &agent->transform());
  agent->minimapMarker = &marker;
  const Ref<GameObject> markerRef(marker);
  // The first hit leaves 20, and the later one of 25 is more than that.
  agent->health = 30;
  agent->hitReactionTime = 0.5f;
  player->transform().SetPosition({0, 0, 4});
  AdvanceSeconds(0.3f, kDt);
  agent->TakeDamage(10);
  const Vector3 at = agent->transform().position();
  // Shorter than the reaction of 0.5 s, so the agent has not moved at all.
  AdvanceSeconds(0.4f, kDt);
  ExpectNear(agent->transform().position(), at);
  // 0.1 s of the reaction is left; the remaining 0.4 s at 4 units/s make about 1.6 units, well
  // over the half unit asked for.
  AdvanceSeconds(0.5f, kDt);
  EXPECT_LT(agent->transform().position().z, at.z - 0.5f);
  agent->ApplyDamage(25, nullptr);
  EXPECT_TRUE(agent->isDead());
  // Death takes effect within the call and only deactivates the object, so the agent can still be
  // read here. The marker goes with the next frame.
  EXPECT_FALSE(agent->gameObject().activeSelf());
  EXPECT_EQ(hooks->calls.back(), "killed");
  Step(kDt);
  EXPECT_FALSE(markerRef);
}

TEST_F(Hunt, AFlyerAboveTheAgentIsOutOfReach) {
  // The level distance is 6 but the straight one about 8.5, beyond the sight of 8. The player is
  // noticed all the same, so sight does not go by the full distance, while height does count for
  // the reach of 2.
  player->transform().SetPosition({0, 6, 4});
  AdvanceSeconds(4.0f, kDt);
  EXPECT_EQ(agent->target(), player);
  EXPECT_FALSE(agent->inReach());
  EXPECT_EQ(agent->attacksMade(), 0);
  // One unit up is low enough to be reached, which shows that height alone prevented the attacks.
  player->transform().SetPosition({0, 1, 4});
  AdvanceSeconds(2.0f, kDt);
  EXPECT_GT(agent->attacksMade(), 0);
}

TEST_F(Hunt, WithoutANavigationPathTheAgentWalksStraightAtThePlayer) {
  // Takes the grid away at once; the agent keeps its NavMeshAgent but has no surface to find a
  // path on.
  world().DestroyImmediate(*world().Find("Ground"));
  player->transform().SetPosition({0, 0, 4});
  // 6 units away with a reach of 2 leaves 4 units, one second at 4 units/s.
  AdvanceSeconds(2.0f, kDt);
  EXPECT_TRUE(agent->inReach());
}

TEST_F(Kit, AnInputBindingCallsHandlersOnDownAndUp) {
  auto& bullet = world().CreateTemplate("Bullet");
  bullet.AddComponent<Projectile>();
  auto& gun = world().CreateGameObject("Gun");
  auto& launcher = gun.AddComponent<WeaponLauncher>([&](WeaponLauncher& l) { l.projectile = &bullet; });
  auto& weapons = gun.AddComponent<WeaponController>();
  gun.AddComponent<InputButtonBinding>([&](InputButtonBinding& b) {
    b.button = "Space";
    b.target = &weapons;
    b.onDown = "LaunchWeapon";
    // Passed to LaunchWeapon as the index, so the launcher on the same object fires.
    b.downArg = 0;
  });
  input().TapKey(KeyCode::Space);
  Step(kDt);
  EXPECT_EQ(launcher.shotsFired(), 1);
  // A tap counts as one press: the next frame fires nothing more.
  Step(kDt);
  EXPECT_EQ(launcher.shotsFired(), 1);
}

TEST_F(Kit, ABindingHiddenWhileItsButtonIsHeldReleasesIt) {
  auto& layer = world().CreateGameObject("Controls");
  auto& target = world().CreateGameObject("Shooter").AddComponent<Recorder>();
  // No button is named here, yet Fire1 drives the binding, so that is its default.
  layer.AddComponent<InputButtonBinding>([&](InputButtonBinding& b) {
    b.target = &target;
    b.onDown = "Down";
    b.onUp = "Up";
  });
  input().PressButton("Fire1");
  Step(kDt);
  layer.SetActive(false);  // paused while firing
  // The button goes up while the binding is inactive and cannot see it. The Up has to come from
  // the hiding itself, or the shooter would go on firing.
  input().ReleaseButton("Fire1");
  Step(kDt);
  // Showing the layer again must add neither a second Down nor a late Up.
  layer.SetActive(true);
  Step(kDt);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Down", "Up"}));
}

TEST_F(Kit, FieldsAreReadByName) {
  auto& o = world().CreateGameObject("Agent");
  auto& marker = world().CreateGameObject("Marker", &o.transform());
  auto& agent = o.AddComponent<EnemyAI>([&](EnemyAI& a) {
    a.health = 42;
    a.minimapMarker = &marker;
  });
  // std::get throws when the variant holds another type, so these lines check the field's type as
  // well as its value.
  EXPECT_EQ(std::get<int>(ReadField(agent, "health")), 42);
  EXPECT_EQ(std::get<std::string>(ReadField(agent, "targetTag")), "Player");
  EXPECT_EQ(std::get<Object*>(ReadField(agent, "minimapMarker")), &marker);
  // A reference to a destroyed object reads as null and not as a stale pointer.
  world().DestroyImmediate(marker);
  EXPECT_EQ(std::get<Object*>(ReadField(agent, "minimapMarker")), nullptr);
  // An unknown name gives the empty alternative, as does a known name asked of a component without
  // that field.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ReadField(agent, "nothing")));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ReadField(o.transform(), "health")));
}

TEST_F(Kit, AnEnemyTemplateRefersToItsOwnMarkerInEveryCopy) {
  auto& enemy = world().CreateTemplate("Enemy");
  auto& marker = world().CreateTemplate("Marker");
  // Made as a template of its own, then hung under the enemy, so that copying the enemy copies the
  // marker too.
  marker.transform().SetParent(&enemy.transform());
  enemy.AddComponent<EnemyAI>([&](EnemyAI& a) { a.minimapMarker = &marker; });
  GameObject& copy = world().Instantiate(enemy, {1, 0, 1}, Quaternion::identity());
  auto* ai = copy.GetComponent<EnemyAI>();
  ASSERT_NE(ai, nullptr);
  ASSERT_TRUE(ai->minimapMarker);
  // Instantiate redirects the reference from the template's marker to the one made for this copy.
  // Left as it was, all enemies would share a single marker.
  EXPECT_NE(ai->minimapMarker.get(), &marker);
  EXPECT_EQ(ai->minimapMarker->transform().parent(), &copy.transform());
}

}  // namespace

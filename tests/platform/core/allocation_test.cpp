// A steady frame allocates nothing: component updates, sequences resuming on
// reused waits on both clocks, and frame waits; triggers, destruction, delayed
// calls, tweens and warm spawns; and a level-like scene of agents hunting a
// player while projectiles fly.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/kit/CombatHooks.h"
#include "platform/kit/EnemyAI.h"
#include "platform/kit/PlayerHealth.h"
#include "platform/kit/Projectile.h"
#include "platform/kit/WeaponLauncher.h"
#include "platform/physics/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Triggers.h"
#include "platform/services/AdNetwork.h"
#include "platform/core/Event.h"
#include "platform/presentation/Input.h"
#include "platform/services/RemoteConfig.h"
#include "platform/time/Tween.h"
#include "support/CountingAllocator.h"
#include "support/WorldFixture.h"

using namespace platform;
using robo::test::AllocationCount;
using robo::test::SteadyBeat;

namespace {

class AllocationTest : public robo::test::WorldFixture {};

TEST_F(AllocationTest, SteadyFrameAllocatesNothing) {
  for (int i = 0; i < 200; ++i) world().CreateGameObject("b").AddComponent<SteadyBeat>();
  StepFrames(100, 1.0f / 60.0f);
  std::uint64_t before = AllocationCount();
  StepFrames(300, 1.0f / 60.0f);
  EXPECT_EQ(AllocationCount() - before, 0u);
  // The check would be worthless if the beats stopped.
  EXPECT_GT(world().FindObjectOfType<SteadyBeat>()->beats, 300);
}


// Restarts a short tween whenever the last one ended and reads the fire button:
// the steady work of menus and effects.
class TweenAndInputUser : public Behaviour<TweenAndInputUser> {
 public:
  float value = 0.0f;
  int presses = 0;
  int starts = 0;
  TweenHandle tween;

 protected:
  void Update() override {
    if (Input::Of(world()).GetButtonDown("Fire1")) ++presses;
    if (!tween.IsActive()) {
      ++starts;
      tween = Tweens::Of(world()).Float(0.0f, 1.0f, 0.05f, [this](float v) { value = v; }).SetTarget(*this);
    }
  }
};

TEST_F(AllocationTest, SteadyTweensAndInputAllocateNothing) {
  for (int i = 0; i < 100; ++i) world().CreateGameObject("u").AddComponent<TweenAndInputUser>();
  for (int i = 0; i < 50; ++i)
    Tweens::Of(world()).Vector({0, 0, 0}, {1, 1, 1}, 0.3f, [](Vector3) {}).SetLoops(-1, LoopType::PingPong);
  Input& input = Input::Of(world());
  for (int i = 0; i < 100; ++i) {
    input.TapButton("Fire1");
    input.TapKey(KeyCode::Escape);
    Step(1.0f / 60.0f);
  }
  std::uint64_t before = AllocationCount();
  for (int i = 0; i < 300; ++i) {
    input.TapButton("Fire1");
    input.TapKey(KeyCode::Escape);
    Step(1.0f / 60.0f);
  }
  EXPECT_EQ(AllocationCount() - before, 0u);
  EXPECT_EQ(world().FindObjectOfType<TweenAndInputUser>()->presses, 400);
  EXPECT_GT(world().FindObjectOfType<TweenAndInputUser>()->starts, 90);  // a new tween every fourth frame
}

class Listener : public Behaviour<Listener> {
 public:
  int calls = 0;
  void Hit() { ++calls; }
};

TEST_F(AllocationTest, RaisingAnEventAndIdleOutsideServicesAllocateNothing) {
  Event<> event;
  std::vector<Listener*> listeners;
  for (int i = 0; i < 20; ++i) {
    listeners.push_back(&world().CreateGameObject("l").AddComponent<Listener>());
    event.Add<&Listener::Hit>(*listeners.back());
  }
  AdNetworkService(world());
  RemoteConfigService(world());
  StepFrames(5, 1.0f / 60.0f);
  std::uint64_t before = AllocationCount();
  for (int i = 0; i < 100; ++i) event.Raise();
  StepFrames(100, 1.0f / 60.0f);
  EXPECT_EQ(AllocationCount() - before, 0u);
  EXPECT_EQ(listeners.front()->calls, 100);
}

// A unit that walks along x, tweens a value, and counts trigger contacts.
class Walker : public Behaviour<Walker> {
 public:
  float speed = 4.0f;
  float glow = 0.0f;
  int contacts = 0;
  bool destroyQueued = false;
  TweenHandle tween;

 protected:
  void Start() override {
    tween = Tweens::Of(world()).Float(0.0f, 1.0f, 0.2f, [this](float v) { glow = v; }).SetTarget(*this);
  }
  void Update() override { transform().Translate({speed * world().time().deltaTime(), 0, 0}, Space::World); }
  void OnTriggerEnter(Collider&) override { ++contacts; }
};

// Spawns a unit from a template every frame at x = 0 and destroys every unit that
// walked past x = 6 (through a trigger zone at x = 3), with a delayed call that
// comes due every few frames.
class Site : public Behaviour<Site> {
 public:
  GameObject* unitTemplate = nullptr;
  Transform* parent = nullptr;
  int spawned = 0;
  int destroyed = 0;
  int beats = 0;
  void Beat() {
    ++beats;
    Invoke("Beat", 0.05f);
  }
  const HandlerTable* Handlers() const override {
    static const HandlerTable table{{PLATFORM_HANDLER(Site, Beat)}};
    return &table;
  }

 protected:
  void Start() override { Invoke("Beat", 0.05f); }
  void Update() override {
    world().Instantiate(*unitTemplate, {0, 0, static_cast<float>(spawned % 7)}, Quaternion::identity(), parent);
    ++spawned;
    for (Transform* t : parent->children())
      if (t->position().x > 6.0f && !t->gameObject().GetComponent<Walker>()->destroyQueued) {
        t->gameObject().GetComponent<Walker>()->destroyQueued = true;
        world().Destroy(t->gameObject());
        ++destroyed;
      }
  }
};

// Objects made and destroyed come from the engine's pool, which builds with the
// address sanitizer leave out on purpose.
#define SKIP_WITHOUT_POOLING() \
  if (!pool::Pooling()) GTEST_SKIP() << "engine objects use the global allocator in this build"

TEST_F(AllocationTest, SteadyFrameWithTriggersDestructionDelayedCallsTweensAndWarmSpawnsAllocatesNothing) {
  SKIP_WITHOUT_POOLING();
  Triggers::Install(world());
  GameObject& unit = world().CreateTemplate("Unit");
  unit.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {1, 2, 1}; });
  unit.AddComponent<Walker>();
  GameObject& zone = world().CreateGameObject("Zone");
  zone.transform().SetPosition({3, 0, 3});
  zone.AddComponent<BoxCollider>([](BoxCollider& b) {
    b.size = {1, 4, 10};
    b.isTrigger = true;
  });
  Transform& parent = world().CreateGameObject("Units").transform();
  Site& site = world().CreateGameObject("Site").AddComponent<Site>([&](Site& s) {
    s.unitTemplate = &unit;
    s.parent = &parent;
  });
  StepFrames(300, 1.0f / 60.0f);  // units reach the end and the pools warm up
  ASSERT_GT(site.destroyed, 100);
  const int destroyedBefore = site.destroyed, beatsBefore = site.beats;
  std::uint64_t before = AllocationCount();
  StepFrames(300, 1.0f / 60.0f);
  EXPECT_EQ(AllocationCount() - before, 0u);
  // The check would be worthless if the work stopped.
  EXPECT_GT(site.destroyed - destroyedBefore, 250);
  EXPECT_GT(site.beats - beatsBefore, 50);
  EXPECT_GT(Triggers::Of(world())->contactCount(), 0u);
}

TEST_F(AllocationTest, InstantiatingAWarmTemplateAllocatesNothingPerUnit) {
  SKIP_WITHOUT_POOLING();
  GameObject& unit = world().CreateTemplate("Grunt");
  unit.AddComponent<BoxCollider>();
  unit.AddComponent<Walker>();
  Transform& parent = world().CreateGameObject("Units").transform();
  auto wave = [&] {
    for (int i = 0; i < 500; ++i) world().Instantiate(unit, {static_cast<float>(i), 0, 0}, Quaternion::identity(), &parent);
    Step();
    for (Transform* t : parent.children()) world().Destroy(t->gameObject());
    Step();
  };
  // The engine's lists reach their size over the first waves.
  for (int k = 0; k < 5; ++k) wave();
  std::uint64_t before = AllocationCount();
  for (int k = 0; k < 5; ++k) wave();
  EXPECT_EQ(AllocationCount() - before, 0u);
  EXPECT_EQ(parent.childCount(), 0u);
}

// A level-like scene: agents hunting a player that walks a circle (tag lookup,
// navigation paths, turning, attacks), and a turret whose projectiles fly, hit
// the agents (ray casts) or go off (overlap queries) and are destroyed.
constexpr float kLevelDt = 1.0f / 30.0f;

// The player: walks a circle, so the agents keep chasing, turning and repathing.
class Circler final : public Behaviour<Circler> {
 public:
  float angle = 0.0f;

 protected:
  void Update() override {
    angle += 0.1f * world().time().deltaTime();
    transform().SetPosition({6.0f * std::cos(angle), 0.0f, 6.0f * std::sin(angle)});
  }
};

// A turret turning on the spot and firing all the time.
class Turret final : public Behaviour<Turret> {
 public:
  WeaponLauncher* direct = nullptr;
  WeaponLauncher* explosive = nullptr;

 protected:
  void Update() override {
    transform().Rotate({0.0f, 97.0f * world().time().deltaTime(), 0.0f});
    direct->Shoot();
    explosive->Shoot();
  }
};

// Counts the hooks' reports and keeps the agents alive.
class Referee final : public Behaviour<Referee>, public ICombatHooks {
 public:
  int hits = 0, blasts = 0, attacks = 0;
  void OnAgentKilled(EnemyAI&) override {}
  void OnAgentAttackHit(EnemyAI&) override { ++attacks; }
  void OnTargetDestroyed(DestructibleTarget&) override {}
  void OnProjectileHit(Projectile&, GameObject&) override { ++hits; }
  void OnExplosionHit(Projectile&, Collider&) override { ++blasts; }
};

TEST_F(AllocationTest, ASteadyFrameWithHuntingAgentsAndFlyingProjectilesAllocatesNothing) {
  SKIP_WITHOUT_POOLING();
  world().CreateGameObject("Ground").AddComponent<NavMeshSurface>([](NavMeshSurface& n) {
    n.grid = NavGrid({-30, 0, -30}, 1.0f, 60, 60);
  });
  GameObject& controller = world().CreateGameObject("GameController");
  controller.tag = ICombatHooks::kControllerTag;
  Referee& referee = controller.AddComponent<Referee>();
  GameObject& player = world().CreateGameObject("Player");
  player.tag = "Player";
  player.AddComponent<PlayerHealth>();
  player.AddComponent<BoxCollider>();
  player.AddComponent<Circler>();

  GameObject& agentTemplate = world().CreateTemplate("Agent");
  agentTemplate.tag = "Enemy";
  agentTemplate.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {1, 2, 1}; });
  agentTemplate.AddComponent<NavMeshAgent>();
  agentTemplate.AddComponent<EnemyAI>([](EnemyAI& a) {
    a.health = 1 << 30;
    a.sightRange = 40.0f;
    a.attackRange = 4.0f;
    a.hitReactionTime = 0.0f;
  });
  for (int i = 0; i < 24; ++i) {
    const float a = static_cast<float>(i) * 0.26f;
    world().Instantiate(agentTemplate, {14.0f * std::cos(a), 0.0f, 14.0f * std::sin(a)}, Quaternion::identity());
  }

  GameObject& bullet = world().CreateTemplate("Bullet");
  bullet.AddComponent<Projectile>([](Projectile& p) {
    p.speed = 30.0f;
    p.lifetime = 0.8f;
  });
  GameObject& shell = world().CreateTemplate("Shell");
  shell.AddComponent<Projectile>([](Projectile& p) {
    p.speed = 20.0f;
    p.lifetime = 0.5f;
    p.explosive = true;
    p.damageRadius = 3.0f;
  });
  GameObject& turretObject = world().CreateGameObject("Turret");
  auto& direct = turretObject.AddComponent<WeaponLauncher>([&](WeaponLauncher& l) {
    l.projectile = &bullet;
    l.fireInterval = 0.1f;
  });
  auto& explosive = turretObject.AddComponent<WeaponLauncher>([&](WeaponLauncher& l) {
    l.projectile = &shell;
    l.fireInterval = 0.3f;
  });
  turretObject.AddComponent<Turret>([&](Turret& t) {
    t.direct = &direct;
    t.explosive = &explosive;
  });

  StepFrames(1200, kLevelDt);  // the agents close in and every list reaches its size
  const int hits = referee.hits, blasts = referee.blasts;
  const int shots = direct.shotsFired() + explosive.shotsFired();
  const std::uint64_t before = AllocationCount();
  StepFrames(600, kLevelDt);
  EXPECT_EQ(AllocationCount() - before, 0u);
  // The check would be worthless if the hunt or the shooting stopped.
  EXPECT_GT(direct.shotsFired() + explosive.shotsFired() - shots, 150);
  EXPECT_GT(referee.hits - hits, 5);
  EXPECT_GT(referee.blasts - blasts, 20);
  EXPECT_GT(referee.attacks, 20);  // the agents reached the player
  int hunting = 0;
  for (EnemyAI* a : world().FindObjectsOfType<EnemyAI>()) hunting += a->target() == &player ? 1 : 0;
  EXPECT_EQ(hunting, 24);
}

}  // namespace

/*
 * Builds the GamePlay scene in two stages. MakeGamePlayAssets runs once per world and creates the
 * shot and wave-unit templates; BuildGamePlayScene runs on each load and refers to them while it
 * makes the forms, cameras, panels and levels. Objects come first, then the GamePlayManager that
 * holds references to them, and last whatever must point back at the manager, such as buttons,
 * control layers and the levels' gameManager. Lists are matched by index throughout: character id,
 * level number and weapon number mean the same in content, assets and manager. CheckGamePlayScene
 * then reads the finished scene through the manager and reports what is unset or inconsistent.
 */
#include "game/GamePlayScene.h"

#include <fmt/format.h>

#include <algorithm>

#include "analytics/GameAnalytics.h"
#include "game/LevelWaves.h"
#include "game/SceneGlue.h"
#include "game/WaveSiteScene.h"
#include "levelplay/FlyPlayerShooter.h"
#include "levelplay/GamePlayManager.h"
#include "levelplay/LevelManager.h"
#include "platform/kit/DestructibleTarget.h"
#include "platform/kit/EnemyAI.h"
#include "platform/kit/InputButtonBinding.h"
#include "platform/kit/PlayerHealth.h"
#include "platform/kit/Projectile.h"
#include "platform/kit/WeaponController.h"
#include "platform/kit/WeaponLauncher.h"
#include "platform/physics/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/presentation/Canvas.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SkinnedMeshRenderer.h"
#include "progress/PlayerData.h"

namespace robo::game {

using parts::AddButton;
using parts::AddImage;
using parts::AddText;
using parts::Object;
using platform::GameObject;
using platform::Ref;
using platform::Vector3;
using platform::World;

namespace {

constexpr int kAttackDamage = 20;        // what every enemy attack costs the player
// Replaces the kind's own sightRange for units spawned by waves; placed enemies keep the value
// from the content.
constexpr float kWaveSightRange = 150.0f;  // wave enemies hunt across the whole arena
// Free ground added on every side of the outermost positions when a level without waves gets a
// generated grid.
constexpr float kArenaMargin = 15.0f;

// Indexed like GamePlayAssets::shots: 0 robots, 1 cars, 2 bats.
const char* const kKindNames[] = {"Robot", "Car", "Bat"};

// Callers in BuildLevel fetch the marker as the owner's last child, so nothing else may be
// parented to the owner between this call and that lookup.
void AddMarker(World& world, GameObject& owner) { Object(world, "Marker", &owner); }

// Shared by enemies placed in a level and by wave templates. Health, attack range and attack
// interval come from the kind, while size, speed and sight range are parameters because wave units
// take the first two from the wave file and the last from kWaveSightRange.
void ConfigureEnemy(GameObject& unit, const EnemyKind& kind, Vector3 size, float speed, float sightRange) {
  unit.tag = "Enemy";
  unit.AddComponent<platform::BoxCollider>([&](platform::BoxCollider& b) {
    b.size = size;
    // Raises the box by half its height so that it stands on the object's origin: a height of 2
    // puts the centre at 1 and the box spans 0 to 2.
    b.center = {0.0f, size.y * 0.5f, 0.0f};
  });
  unit.AddComponent<platform::NavMeshAgent>([&](platform::NavMeshAgent& a) { a.speed = speed; });
  unit.AddComponent<platform::EnemyAI>([&](platform::EnemyAI& ai) {
    ai.health = kind.health;
    ai.attackDamage = kAttackDamage;
    ai.attackRange = kind.attackRange;
    ai.sightRange = sightRange;
    // The same speed as the agent above; change both together.
    ai.moveSpeed = speed;
    ai.attackInterval = kind.attackInterval;
  });
}

// Makes the template for one kind of shot, which launchers refer to as their projectile. Bullets
// pass a damage radius of 0, so their explosion radius is 0 too, while a rocket with damage radius
// 4 gets an explosion radius of 6.
GameObject& ShotTemplate(World& world, std::string name, float speed, float lifetime, bool explosive,
                         float damageRadius) {
  GameObject& shot = world.CreateTemplate(std::move(name));
  shot.AddComponent<platform::Projectile>([&](platform::Projectile& p) {
    p.speed = speed;
    p.lifetime = lifetime;
    p.explosive = explosive;
    p.damageRadius = damageRadius;
    p.explosionRadius = damageRadius * 1.5f;
    // Every form is tagged "Player" in MakeForm, so the player's shots ignore the form that fires
    // them.
    p.ignoreTags = {"Player"};
  });
  return shot;
}

// One form of a character: controller C on "<kind><id>" under `parent`.
template <class C>
C& MakeForm(World& world, GameObject& parent, const std::string& name, bool skinned, bool active,
            const std::array<Ref<GameObject>, 2>& shots, float gunInterval, float rocketInterval, float health) {
  // The object name is the kind and character id, such as "Car1". Whether it starts active is the
  // caller's choice; flying cars start inactive.
  GameObject& form = Object(world, name, &parent, active);
  form.tag = "Player";
  // Added first and returned at the end, so that the caller can store it in the manager's list for
  // this kind.
  auto& controller = form.AddComponent<C>();
  form.AddComponent<platform::BoxCollider>([](platform::BoxCollider& b) {
    b.size = {1.2f, 2.0f, 1.2f};
    b.center = {0.0f, 1.0f, 0.0f};
  });
  form.AddComponent<platform::PlayerHealth>([&](platform::PlayerHealth& h) { h.maxHealth = health; });
  GameObject& body = Object(world, "Body", &form);
  if (skinned)
    body.AddComponent<platform::SkinnedMeshRenderer>();
  else
    body.AddComponent<platform::MeshRenderer>();
  Object(world, "TransformEffect", &form).AddComponent<platform::ParticleSystem>([](platform::ParticleSystem& p) {
    p.loop = false;
    p.duration = 1.0f;
  });
  // shots[0] is the bullet and shots[1] the rocket, in the order in which MakeGamePlayAssets
  // builds the pair.
  auto& gun = Object(world, "Gun", &form).AddComponent<platform::WeaponLauncher>([&](platform::WeaponLauncher& l) {
    l.projectile = shots[0];
    l.fireInterval = gunInterval;
    l.owner = &form;
  });
  auto& rockets =
      Object(world, "Rockets", &form).AddComponent<platform::WeaponLauncher>([&](platform::WeaponLauncher& l) {
        l.projectile = shots[1];
        l.fireInterval = rocketInterval;
        l.owner = &form;
      });
  auto& weapons = form.AddComponent<platform::WeaponController>([&](platform::WeaponController& w) {
    // The launcher order has to agree with the weapon numbers used below: 0 is the gun on Fire1
    // and 1 the rockets on Fire2.
    w.launchers = {&gun, &rockets};
  });
  // One fire control per weapon, so the two buttons can be held together and
  // releasing one leaves the other weapon firing.
  for (int weapon = 0; weapon < 2; ++weapon) {
    // Both fire controls share the one WeaponController, and each binding targets its own, so the
    // two buttons keep separate pressed states.
    auto& shooter = form.AddComponent<FlyPlayerShooter>([&](FlyPlayerShooter& s) { s.weapon = &weapons; });
    form.AddComponent<platform::InputButtonBinding>([&](platform::InputButtonBinding& b) {
      b.button = weapon == 0 ? "Fire1" : "Fire2";
      b.target = &shooter;
      b.onDown = "StartShooting";
      b.downArg = weapon;
      b.onUp = "StopShooting";
    });
  }
  return controller;
}

// Makes the on-screen buttons for one form, on a layer that starts inactive. Each pair holds a
// button label and the request text passed to ButtonTransformationClicked. The manager must
// already exist, because the buttons are bound to it here.
platform::Canvas& ControlLayer(World& world, GameObject& ui, const std::string& name, GamePlayManager& manager,
                               std::initializer_list<std::pair<const char*, const char*>> buttons) {
  GameObject& layer = Object(world, name, &ui, false);
  auto& canvas = layer.AddComponent<platform::Canvas>();
  for (const auto& [label, request] : buttons)
    AddButton(world, label, layer, manager, "ButtonTransformationClicked", std::string(request));
  return canvas;
}

void BuildLevel(World& world, GameObject& levels, std::size_t index, const LevelContent& content,
                const GameContent& game, const GamePlayAssets& assets, std::vector<Ref<LevelManager>>& out) {
  // Index 0 becomes "Level1". The level starts inactive, which CheckGamePlayScene insists on, and
  // everything the level owns is parented below it.
  GameObject& level = Object(world, fmt::format("Level{}", index + 1), &levels, false);
  GameObject& spawn = Object(world, "SpawnPoint", &level);
  spawn.transform().SetPosition(content.spawnPoint);
  auto& definition = level.AddComponent<LevelManager>([&](LevelManager& l) {
    l.playerSpawnPoint = &spawn.transform();
    l.Objective = content.objective;
    l.requiredKillPonts = content.killTarget;
    l.coinReward = content.coinReward;
  });
  // Appended in content order, so the position in this list is the level index. The level's
  // gameManager is still unset here; BuildGamePlayScene fills it in once the manager exists.
  out.emplace_back(&definition);

  for (std::size_t k = 0; k < content.enemies.size(); ++k) {
    const EnemyPlacement& p = content.enemies[k];
    // The content parser resolved this index from a kind name, so it lies within enemyKinds.
    const EnemyKind& kind = game.enemyKinds[static_cast<std::size_t>(p.kind)];
    GameObject& enemy = Object(world, fmt::format("Enemy{}", k + 1), &level);
    enemy.transform().SetPosition(p.position);
    ConfigureEnemy(enemy, kind, {1.0f, 2.0f, 1.0f}, kind.speed, kind.sightRange);
    AddMarker(world, enemy);
    enemy.GetComponent<platform::EnemyAI>()->minimapMarker = &enemy.transform().children().back()->gameObject();
  }
  for (std::size_t k = 0; k < content.targets.size(); ++k) {
    const TargetPlacement& p = content.targets[k];
    GameObject& target = Object(world, fmt::format("Target{}", k + 1), &level);
    // Targets carry the same tag as enemies, so a lookup by tag finds both.
    target.tag = "Enemy";
    target.transform().SetPosition(p.position);
    target.AddComponent<platform::BoxCollider>([](platform::BoxCollider& b) {
      b.size = {2.0f, 2.0f, 2.0f};
      b.center = {0.0f, 1.0f, 0.0f};
    });
    AddMarker(world, target);
    // Fetched before the next component is configured, while the marker is certain to be the last
    // child.
    GameObject& marker = target.transform().children().back()->gameObject();
    target.AddComponent<platform::DestructibleTarget>([&](platform::DestructibleTarget& t) {
      t.hitPoints = p.hitPoints;
      t.rewardPoints = p.rewardPoints;
      t.minimapMarker = &marker;
    });
  }

  if (content.waves) {
    GameObject& root = Object(world, "Waves", &level);
    WaveSiteOptions options;
    options.parent = &root.transform();
    options.unitsRoot = fmt::format("Level{} Units", index + 1);
    // Added in the order of the wave file's templates, which is how MakeGamePlayAssets stored them
    // for this level.
    for (const Ref<GameObject>& t : assets.waveTemplates[index]) options.templates.push_back(t.get());
    WaveSiteScene site = BuildWaveSite(world, *content.waves, options);
    // Sorted in a copy because the content is shared and const. The stable sort keeps the file's
    // order for equal times: starts at 5, 0 and 5 become 0, 5, 5, with the two fives in their
    // original order.
    std::vector<ScheduleEntry> schedule = content.waves->schedule;
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const ScheduleEntry& a, const ScheduleEntry& b) { return a.at < b.at; });
    root.AddComponent<LevelWaves>([&](LevelWaves& w) {
      w.manager = site.manager;
      w.schedule = std::move(schedule);
      w.spawnerFinished = site.spawnerFinished;
      w.totalEnemies = site.totalEnemies;
      w.deployedEnemies = site.deployedEnemies;
      w.aliveEnemies = site.aliveEnemies;
    });
  } else {
    // A level without waves has no navigation data of its own, so a grid is derived from its
    // positions. Starting from the spawn point gives valid bounds even when there are no enemies
    // or targets.
    Vector3 lo = content.spawnPoint, hi = content.spawnPoint;
    auto grow = [&](Vector3 p) {
      // Only x and z widen the bounds; the grid is flat and its origin is put at height 0.
      lo = {std::min(lo.x, p.x), lo.y, std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), hi.y, std::max(hi.z, p.z)};
    };
    for (const EnemyPlacement& p : content.enemies) grow(p.position);
    for (const TargetPlacement& p : content.targets) grow(p.position);
    const Vector3 origin{lo.x - kArenaMargin, 0.0f, lo.z - kArenaMargin};
    // Cells are one unit wide, and the added 1 makes up for the fraction cut off by the cast. A
    // spawn at (0, 0, 0) and an enemy at (20, 0, -10) give origin (-15, 0, -25), width 20 + 30 + 1
    // = 51 and depth 10 + 30 + 1 = 41.
    const int width = static_cast<int>(hi.x - lo.x + 2 * kArenaMargin) + 1;
    const int depth = static_cast<int>(hi.z - lo.z + 2 * kArenaMargin) + 1;
    Object(world, "Navigation", &level).AddComponent<platform::NavMeshSurface>([&](platform::NavMeshSurface& s) {
      s.grid = platform::NavGrid(origin, 1.0f, width, depth);
    });
  }
}

}  // namespace

WeaponTuning TuningFor(const CharacterContent& c) {
  WeaponTuning t;
  t.gunInterval = 0.45f - 0.3f * c.reload;
  t.gunSpeed = 60.0f;
  // Reach is set through lifetime, as distance divided by speed. A range of 0.5 gives 25 + 17.5 =
  // 42.5 units, which at speed 60 is about 0.71 seconds. Changing the speed alone therefore leaves
  // the reach as it was.
  t.gunLifetime = (25.0f + 35.0f * c.range) / t.gunSpeed;
  t.rocketInterval = 2.5f - 1.5f * c.power;
  t.rocketSpeed = 30.0f;
  t.rocketLifetime = (20.0f + 30.0f * c.range) / t.rocketSpeed;
  // From 2.5 at damage 0 to 5 at damage 1; ShotTemplate derives the explosion radius from it.
  t.rocketDamageRadius = 2.5f + 2.5f * c.damage;
  return t;
}

// Creates the templates that all loads of the GamePlay scene share, and must run before
// BuildGamePlayScene, which indexes the result. Shots are stored by kind and then character id,
// wave units by level and then template.
GamePlayAssets MakeGamePlayAssets(World& world, const GameContent& content) {
  GamePlayAssets assets;
  // The same order as kKindNames; BuildGamePlayScene relies on it when it reads shots[0], shots[1]
  // and shots[2].
  const std::vector<CharacterContent>* kinds[] = {&content.robots, &content.cars, &content.bats};
  for (int k = 0; k < 3; ++k) {
    for (std::size_t id = 0; id < kinds[k]->size(); ++id) {
      const WeaponTuning t = TuningFor((*kinds[k])[id]);
      const std::string base = fmt::format("{}{}", kKindNames[k], id);
      // Bullet first, rocket second, since MakeForm gives the first to the gun and the second to
      // the rockets. The names come out as "Robot0 Bullet" and "Robot0 Rocket".
      std::array<Ref<GameObject>, 2> pair{
          &ShotTemplate(world, base + " Bullet", t.gunSpeed, t.gunLifetime, false, 0.0f),
          &ShotTemplate(world, base + " Rocket", t.rocketSpeed, t.rocketLifetime, true, t.rocketDamageRadius)};
      assets.shots[static_cast<std::size_t>(k)].push_back(pair);
    }
  }
  for (std::size_t i = 0; i < content.levels.size(); ++i) {
    const LevelContent& level = content.levels[i];
    std::vector<Ref<GameObject>> templates;
    if (level.waves) {
      for (std::size_t t = 0; t < level.waves->templates.size(); ++t) {
        const UnitTemplateData& data = level.waves->templates[t];
        // waveTemplateKinds runs parallel to the wave file's templates, so t indexes both.
        const EnemyKind& kind = content.enemyKinds[static_cast<std::size_t>(level.waveTemplateKinds[t])];
        // The level number is part of the name because different levels may use a template of the
        // same name with other sizes or speeds.
        GameObject& unit = world.CreateTemplate(fmt::format("Level{} {}", i + 1, data.name));
        ConfigureEnemy(unit, kind, data.size, data.speed, kWaveSightRange);
        GameObject& marker = world.CreateGameObject("Marker", &unit.transform());
        unit.GetComponent<platform::EnemyAI>()->minimapMarker = &marker;
        templates.emplace_back(&unit);
      }
    }
    // Pushed for every level, with an empty list when there are no waves, so that waveTemplates
    // can be indexed by level number.
    assets.waveTemplates.push_back(std::move(templates));
  }
  return assets;
}

// Builds the whole scene in dependency order: the manager is configured only after the objects it
// refers to exist, and whatever calls the manager is bound afterwards. Moving a step across the
// manager's creation would leave a reference with nothing to point at.
void BuildGamePlayScene(World& world, const GameContent& content, const GamePlayAssets& assets) {
  GameObject& controller = Object(world, "GameController", nullptr);
  // CheckGamePlayScene finds the manager through this tag and expects exactly one object to carry
  // it.
  controller.tag = "GameController";
  GameAnalytics& analytics = AddAnalytics(world);

  // Forms.
  GameObject& forms = Object(world, "Forms", nullptr);
  // In these four lists the position is the character id.
  std::vector<Ref<platform::RobotController>> robots;
  std::vector<Ref<platform::CarController>> cars;
  std::vector<Ref<platform::FlightController>> bats, flyingCars;
  // The parser requires exactly this many entries of each kind, so one id is valid for robots,
  // cars and bats alike.
  for (int i = 0; i < kCharactersPerKind; ++i) {
    const auto id = static_cast<std::size_t>(i);
    const WeaponTuning robot = TuningFor(content.robots[id]);
    const WeaponTuning car = TuningFor(content.cars[id]);
    const WeaponTuning bat = TuningFor(content.bats[id]);
    robots.emplace_back(&MakeForm<platform::RobotController>(world, forms, fmt::format("Robot{}", i), true, true,
                                                             assets.shots[0][id], robot.gunInterval,
                                                             robot.rocketInterval, content.playerHealth));
    cars.emplace_back(&MakeForm<platform::CarController>(world, forms, fmt::format("Car{}", i), false, true,
                                                         assets.shots[1][id], car.gunInterval, car.rocketInterval,
                                                         content.playerHealth));
    bats.emplace_back(&MakeForm<platform::FlightController>(world, forms, fmt::format("Bat{}", i), false, true,
                                                            assets.shots[2][id], bat.gunInterval, bat.rocketInterval,
                                                            content.playerHealth));
    // A flying car is the flight form of the car with the same id: it uses that car's shots and
    // intervals but has a FlightController. It starts inactive, unlike the other three forms, and
    // the scene check reports an error otherwise.
    flyingCars.emplace_back(&MakeForm<platform::FlightController>(world, forms, fmt::format("FlyingCar{}", i), false,
                                                                  false, assets.shots[1][id], car.gunInterval,
                                                                  car.rocketInterval, content.playerHealth));
  }

  // Cameras and minimap.
  GameObject& cameras = Object(world, "Cameras", nullptr);
  GameObject& robotCameraObject = Object(world, "RobotCamera", &cameras);
  // All four chase cameras carry the "MainCamera" tag, but only this one starts active, so at
  // first there is a single active camera with that tag.
  robotCameraObject.tag = "MainCamera";
  auto& robotCamera = robotCameraObject.AddComponent<platform::RobotChaseCamera>();
  auto& carCamera = Object(world, "CarCamera", &cameras, false).AddComponent<platform::CarChaseCamera>();
  carCamera.gameObject().tag = "MainCamera";
  auto& batCamera = Object(world, "BatCamera", &cameras, false).AddComponent<platform::FlightCamera>();
  batCamera.gameObject().tag = "MainCamera";
  auto& flyingCarCamera = Object(world, "FlyingCarCamera", &cameras, false).AddComponent<platform::FlightCamera>();
  flyingCarCamera.gameObject().tag = "MainCamera";
  auto& uiCamera = Object(world, "UICamera", &cameras, false).AddComponent<platform::Camera>();
  auto& minimap = Object(world, "MinimapView", nullptr).AddComponent<platform::Minimap>();

  // UI.
  GameObject& ui = Object(world, "UI", nullptr);
  GameObject& overlay = Object(world, "Overlay", &ui);
  // This panel and the next three start hidden; the manager receives references to them below.
  GameObject& objective = Object(world, "ObjectivePanel", &ui, false);
  GameObject& pause = Object(world, "PausePanel", &ui, false);
  GameObject& complete = Object(world, "LevelCompletePanel", &ui, false);
  GameObject& failed = Object(world, "LevelFailedPanel", &ui, false);
  auto& minimapCanvas = Object(world, "Minimap", &ui, false).AddComponent<platform::Canvas>();
  auto& transitionCanvas = Object(world, "Transition", &ui, false).AddComponent<platform::Canvas>();
  auto& killPoints = AddText(world, "KillPoints", overlay);
  auto& healthBar = AddImage(world, "HealthBar", overlay);
  auto& objectiveText = AddText(world, "Objective", objective);
  auto& rewardPointsText = AddText(world, "RewardPoints", overlay);
  auto& coinText = AddText(world, "Coins", complete);
  std::vector<Ref<platform::StarEffect>> stars;
  for (int s = 1; s <= 3; ++s) {
    // Stars start inactive below a panel that is itself inactive, so showing the panel alone does
    // not show them.
    GameObject& star = Object(world, fmt::format("Star{}", s), &complete, false);
    Object(world, "Burst", &star).AddComponent<platform::ParticleSystem>([](platform::ParticleSystem& p) {
      p.loop = false;
      p.duration = 1.5f;
    });
    stars.emplace_back(&star.AddComponent<platform::StarEffect>());
  }

  std::vector<Ref<LevelManager>> levels;
  GameObject& levelsRoot = Object(world, "Levels", nullptr);
  for (std::size_t i = 0; i < content.levels.size(); ++i)
    BuildLevel(world, levelsRoot, i, content.levels[i], content, assets, levels);

  // The pause button is made in two steps. Its image must exist before the manager, which refers
  // to it, while its click handler needs the manager and is added further down.
  GameObject& pauseButtonObject = Object(world, "PauseButton", &overlay);
  auto& pauseImage = pauseButtonObject.AddComponent<platform::Image>();

  auto& manager = controller.AddComponent<GamePlayManager>([&](GamePlayManager& m) {
    // Entry i is the level built from content.levels[i].
    m.levelmanager = levels;
    m.panelLevelComplete = &complete;
    m.panelLevelFailed = &failed;
    m.panelPause = &pause;
    m.ObjectivePanel = &objective;
    m.controllerRobots = robots;
    m.controllerCars = cars;
    m.controllerBats = bats;
    m.controllerFlyingCars = flyingCars;
    m.map = &minimap;
    m.stars = stars;
    m.cameraRobot = &robotCamera;
    m.cameraCar = &carCamera;
    m.cameraBat = &batCamera;
    m.cameraFlyingCar = &flyingCarCamera;
    m.UICamera = &uiCamera;
    m.canvasTransition = &transitionCanvas;
    m.canvasMinimap = &minimapCanvas;
    m.gamePlayOverlay = &overlay;
    m.objectiveText = &objectiveText;
    m.rewardPointsText = &rewardPointsText;
    m.killPointText = &killPoints;
    m.levelCompleteCoinText = &coinText;
    m.transformWait = content.transformWait;
    m.playerTotalHealth = content.playerHealth;
    m.healthBar = &healthBar;
    m.Pause = &pauseImage;
  });
  // Closes the loop between levels and manager, which could not be done in BuildLevel because the
  // manager did not exist yet.
  for (const Ref<LevelManager>& level : levels) level->gameManager = &manager;

  // The canvases are assigned after the manager is created because their buttons call it. Each
  // layer offers the three other forms and leaves out its own.
  manager.canvasRobot = &ControlLayer(world, ui, "RobotControls", manager,
                                      {{"ToCar", "TO_CAR"}, {"ToBat", "TO_BAT"}, {"ToFlyingCar", "TO_FLYING_CAR"}});
  manager.canvasCar = &ControlLayer(world, ui, "CarControls", manager,
                                    {{"ToRobot", "TO_ROBOT"}, {"ToBat", "TO_BAT"}, {"ToFlyingCar", "TO_FLYING_CAR"}});
  manager.canvasBat = &ControlLayer(world, ui, "BatControls", manager,
                                    {{"ToRobot", "TO_ROBOT"}, {"ToCar", "TO_CAR"}, {"ToFlyingCar", "TO_FLYING_CAR"}});
  manager.canvasFlyingCar = &ControlLayer(world, ui, "FlyingCarControls", manager,
                                          {{"ToRobot", "TO_ROBOT"}, {"ToCar", "TO_CAR"}, {"ToBat", "TO_BAT"}});

  pauseButtonObject.AddComponent<platform::Button>().AddListener(manager, "ButtonPauseClicked");
  auto& ok = AddButton(world, "OK", objective, manager, "ButtonObjectiveOK");
  // The OK button has two listeners: the manager's handler and the analytics event for the start
  // of the level.
  ok.AddListener(analytics, "LevelStarted");
  AddButton(world, "Resume", pause, manager, "ButtonResumeClicked");
  AddButton(world, "Restart", pause, manager, "RestartGame");
  AddButton(world, "Home", pause, manager, "HomeBtnClicked");
  AddButton(world, "Next", complete, manager, "ButtonNextClicked");
  AddButton(world, "Restart", complete, manager, "RestartGame");
  AddButton(world, "Home", complete, manager, "HomeBtnClicked");
  AddButton(world, "DoubleReward", complete, manager, "RewardedVideoAd");
  AddButton(world, "Restart", failed, manager, "RestartGame");
  AddButton(world, "Home", failed, manager, "HomeBtnClicked");
  // The event is tied to the panel being enabled and not to a button, so it does not depend on
  // what the player taps next.
  complete.AddComponent<EnableCalls>([&](EnableCalls& e) { e.onEnable.push_back({&analytics, "LevelCompleted", {}}); });
  failed.AddComponent<EnableCalls>([&](EnableCalls& e) { e.onEnable.push_back({&analytics, "LevelFailed", {}}); });
}

// Verifies what the GamePlayManager needs from the scene and reports each problem by component and
// field. Without exactly one controller object and its manager it stops early, because every later
// check reads through the manager.
void CheckGamePlayScene(const World& world, parts::SceneCheck& check) {
  const std::vector<GameObject*> controllers = world.FindGameObjectsWithTag("GameController");
  if (controllers.size() != 1) {
    check.Missing(fmt::format("exactly one object tagged \"GameController\" (found {})", controllers.size()));
    return;
  }
  const GamePlayManager* m = controllers[0]->GetComponent<GamePlayManager>();
  if (!m) {
    check.Missing("a GamePlayManager on the object tagged \"GameController\"");
    return;
  }
  // The robot list is the yardstick for cars and bats, and the car list for flying cars. With 3
  // robots and 2 cars, controllerCars is reported. The robot list itself is measured against
  // PlayerData::totalRobots, which InstallGame sets from the content.
  const std::size_t robots = m->controllerRobots.size();
  check.AtLeast(*m, "levelmanager", m->levelmanager.size(), static_cast<std::size_t>(PlayerData::totalLevels),
                "one per level");
  check.AtLeast(*m, "controllerCars", m->controllerCars.size(), robots, "as long as controllerRobots");
  check.AtLeast(*m, "controllerBats", m->controllerBats.size(), robots, "as long as controllerRobots");
  check.AtLeast(*m, "controllerFlyingCars", m->controllerFlyingCars.size(), m->controllerCars.size(),
                "one per car");
  check.AtLeast(*m, "controllerRobots", robots, static_cast<std::size_t>(PlayerData::totalRobots), "one per robot");
  check.AtLeast(*m, "stars", m->stars.size(), 1, "one is shown on completion");
  check.AllSet(*m, "levelmanager", m->levelmanager);
  check.AllSet(*m, "controllerRobots", m->controllerRobots);
  check.AllSet(*m, "controllerCars", m->controllerCars);
  check.AllSet(*m, "controllerBats", m->controllerBats);
  check.AllSet(*m, "controllerFlyingCars", m->controllerFlyingCars);
  // Null entries are passed over because AllSet has already looked for them.
  for (std::size_t i = 0; i < m->controllerFlyingCars.size(); ++i)
    if (const auto* f = m->controllerFlyingCars[i].get(); f && f->gameObject().activeSelf())
      check.Fail(*m, fmt::format("controllerFlyingCars[{}]", i), "must start inactive");
  // Accepts a null form and ignores it, so that an unset entry is not reported a second time for
  // lacking weapons.
  auto formHasWeapons = [&](const platform::Component* form, const std::string& field) {
    if (form && !form->GetComponent<platform::WeaponController>())
      check.Fail(*m, field, "carries no WeaponController (its fire buttons would do nothing)");
  };
  // Runs over the robot ids. The size tests matter because the car and bat lists may be shorter,
  // which AtLeast reports without stopping the check.
  for (std::size_t i = 0; i < robots; ++i) {
    formHasWeapons(m->controllerRobots[i].get(), fmt::format("controllerRobots[{}]", i));
    if (i < m->controllerCars.size()) formHasWeapons(m->controllerCars[i].get(), fmt::format("controllerCars[{}]", i));
    if (i < m->controllerBats.size()) formHasWeapons(m->controllerBats[i].get(), fmt::format("controllerBats[{}]", i));
  }
  for (std::size_t i = 0; i < m->levelmanager.size(); ++i) {
    const LevelManager* level = m->levelmanager[i].get();
    if (!level) continue;
    if (!level->playerSpawnPoint) check.Fail(*level, "playerSpawnPoint", "is not set");
    if (level->gameObject().activeSelf()) check.Fail(*level, "gameObject", "must start inactive");
    // With a target of 0 a level would count as won before anything was destroyed; the parser's
    // lower limit of 1 keeps content from causing this.
    if (level->requiredKillPonts <= 0) check.Fail(*level, "requiredKillPonts", "must be above 0");
  }
  check.Set(*m, "panelLevelComplete", m->panelLevelComplete);
  check.Set(*m, "panelLevelFailed", m->panelLevelFailed);
  check.Set(*m, "panelPause", m->panelPause);
  check.Set(*m, "ObjectivePanel", m->ObjectivePanel);
  check.Set(*m, "map", m->map);
  check.Set(*m, "cameraRobot", m->cameraRobot);
  check.Set(*m, "cameraCar", m->cameraCar);
  check.Set(*m, "cameraBat", m->cameraBat);
  check.Set(*m, "cameraFlyingCar", m->cameraFlyingCar);
  check.Set(*m, "UICamera", m->UICamera);
  check.Set(*m, "canvasCar", m->canvasCar);
  check.Set(*m, "canvasRobot", m->canvasRobot);
  check.Set(*m, "canvasBat", m->canvasBat);
  check.Set(*m, "canvasFlyingCar", m->canvasFlyingCar);
  check.Set(*m, "canvasMinimap", m->canvasMinimap);
  check.Set(*m, "gamePlayOverlay", m->gamePlayOverlay);
  check.Set(*m, "objectiveText", m->objectiveText);
  check.Set(*m, "killPointText", m->killPointText);
  check.Set(*m, "levelCompleteCoinText", m->levelCompleteCoinText);
  check.Set(*m, "healthBar", m->healthBar);
  check.Set(*m, "Pause", m->Pause);
  if (m->playerTotalHealth <= 0) check.Fail(*m, "playerTotalHealth", "must be above 0");
  // Covers the buttons of the whole world, not just those known to the manager.
  check.Buttons(world);
}

}  // namespace robo::game

/*
 * Turns a wave-site description into objects and components in a world. BuildWaveSite makes the
 * event objects first, then unit templates, manager, statistics and navigation, and last the
 * sites, whose spawners and end points refer to templates by index. For each site the configurator
 * adds components from the chosen kinds, and the Configure helpers then look those components up
 * and fill them, so that order must hold. Spawners, listeners and labels share nothing but the
 * events, which are handed to them as pointers.
 */
#include "game/WaveSiteScene.h"

#include "platform/physics/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Triggers.h"
#include "waves/Demo/DestroyWhenCollisionWithLayer.h"
#include "waves/EndPoints/EndPoint.h"
#include "waves/Events/BoolEventListener.h"
#include "waves/Events/IntEventListener.h"
#include "waves/Spawners/PerWaveCustom.h"
#include "waves/Spawners/PerWaveRandomPool.h"
#include "waves/Spawners/TimedSpawner.h"
#include "waves/StartPoints/ListOfBoxes.h"
#include "waves/StartPoints/ListOfSpheres.h"
#include "waves/StartPoints/ListOfTransforms.h"

namespace robo::game {

using platform::GameObject;
using platform::Transform;
using platform::World;
namespace Spawners = Skirmora::Spawners;

namespace {

// Start and end points are stored as transforms, not coordinates, so each position in the file
// needs an object of its own to stand for it.
Transform& Marker(World& world, const std::string& name, platform::Vector3 at, Transform* parent) {
  GameObject& o = world.CreateGameObject(name, parent);
  o.transform().SetPosition(at);
  return o.transform();
}

// Fills whichever start component the configurator added, so it must run after
// AddStartPointComponents. If none of the three kinds is found, the markers are still made but
// nothing refers to them.
void ConfigureStartArea(World& world, GameObject& site, const StartAreaData& area, Transform& markers) {
  namespace SP = Skirmora::StartPoints;
  // Kept parallel to area.entries: points[i] is the marker of entries[i], which the box and sphere
  // branches rely on to pair a marker with its size or radius.
  std::vector<Transform*> points;
  for (std::size_t i = 0; i < area.entries.size(); ++i)
    points.push_back(&Marker(world, site.name + " start " + std::to_string(i + 1), area.entries[i].position, &markers));
  if (auto* list = site.GetComponent<SP::ListOfTransforms>()) {
    for (Transform* p : points) list->startPoints.emplace_back(p);
  } else if (auto* boxes = site.GetComponent<SP::ListOfBoxes>()) {
    boxes->setOneAxisToMinimum = area.setOneAxisToMinimum;
    for (std::size_t i = 0; i < points.size(); ++i)
      boxes->startPoints.push_back({points[i], area.entries[i].size, area.entries[i].minDistanceFromCenter});
    // Called by hand once the list and the axis flag are set, because it can only normalise values
    // that are already there.
    boxes->OnValidate();
  } else if (auto* spheres = site.GetComponent<SP::ListOfSpheres>()) {
    for (std::size_t i = 0; i < points.size(); ++i)
      spheres->startPoints.push_back({points[i], area.entries[i].radius, area.entries[i].minRadius});
    spheres->OnValidate();
  }
}

// The concrete spawner type decides which part of the description is read; only spawnRate is
// common to all. Template indices are used without a range check, so each must lie between 0 and
// templates.size() - 1.
void ConfigureSpawner(Spawners::SpawnerBase& base, const SpawnerData& s, const std::vector<GameObject*>& templates) {
  auto at = [&](int index) { return platform::Ref<GameObject>(templates[static_cast<std::size_t>(index)]); };
  base.spawnRate = s.spawnRate;
  if (auto* custom = dynamic_cast<Spawners::PerWaveCustom*>(&base)) {
    custom->minTimeForNextDeployment = s.minTimeForNextDeployment;
    custom->maxTimeForNextDeployment = s.maxTimeForNextDeployment;
    custom->autoDeploy = s.autoDeploy;
    for (const WaveData& w : s.waves) {
      Spawners::PerWaveCustom::SingleWave wave;
      wave.deployments = w.deployments;
      for (const EnemyEntryData& e : w.enemies) wave.enemies.push_back({"", at(e.templateIndex), e.amount, e.groupSize});
      custom->enemyWaves.push_back(std::move(wave));
    }
    custom->OnValidate();
  } else if (auto* pool = dynamic_cast<Spawners::PerWaveRandomPool*>(&base)) {
    pool->minTimeForNextDeployment = s.minTimeForNextDeployment;
    pool->maxTimeForNextDeployment = s.maxTimeForNextDeployment;
    pool->autoDeploy = s.autoDeploy;
    for (const WaveData& w : s.waves) {
      Spawners::PerWaveRandomPool::SingleWave wave;
      wave.deployments = w.deployments;
      wave.poolSize = w.poolSize;
      // Pool entries carry a group size but no amount, unlike the custom spawner's; the number for
      // the whole wave is the poolSize set above.
      for (const EnemyEntryData& e : w.enemies) wave.enemies.push_back({"", at(e.templateIndex), e.groupSize});
      pool->enemyWaves.push_back(std::move(wave));
    }
    pool->OnValidate();
  } else if (auto* timed = dynamic_cast<Spawners::TimedSpawner*>(&base)) {
    timed->maxTime = s.maxTime;
    // The timed spawner has no waves, so its units come from the site's flat enemy list, each with
    // a weight.
    for (const EnemyEntryData& e : s.enemies)
      timed->enemyList.push_back({"", at(e.templateIndex), e.groupSize, e.weight});
    timed->OnValidate();
  }
}

void ConfigureEndPoints(World& world, GameObject& site, const EndPointsData& ends,
                        const std::vector<GameObject*>& templates, Transform& markers) {
  auto* endPoint = site.GetComponent<Skirmora::EndPoints::EndPoint>();
  if (!endPoint) return;
  // Colliders are asked for only when arrival removes units. A site that keeps its units at the
  // end point gets none from here, even if another site in the same world removes its own.
  endPoint->addColliders = ends.removeOnArrival;
  endPoint->triggerColliders = true;
  endPoint->colliderSize = ends.colliderSize;
  for (std::size_t i = 0; i < ends.points.size(); ++i) {
    Transform& t = Marker(world, site.name + " end " + std::to_string(i + 1), ends.points[i].position, &markers);
    // Must be the same layer the unit templates are told to react to, or touching an end point
    // would not remove a unit.
    t.gameObject().layer = kEndPointLayer;
    Skirmora::EndPoints::SinglePoint point;
    point.endPoint = &t;
    // Links the end point to the templates sent there: indices 0 and 2 add the first and third
    // template. Like the spawner's, these indices are not checked.
    for (int index : ends.points[i].templates) point.enemies.emplace_back(templates[static_cast<std::size_t>(index)]);
    endPoint->endPoints.push_back(std::move(point));
  }
  for (int index : ends.noEndPointEnemies) endPoint->noEndPointEnemies.emplace_back(templates[static_cast<std::size_t>(index)]);
  endPoint->OnValidate();
}

}  // namespace

// The raw pointers in the result refer to objects the world made, while the events are held by the
// result itself. The caller should keep the result for as long as those objects live, since their
// components were given plain pointers to the events.
WaveSiteScene BuildWaveSite(World& world, const WaveSiteData& data, const WaveSiteOptions& options) {
  WaveSiteScene scene;
  scene.spawnerFinished = std::make_shared<Skirmora::Events::BoolEvent>();
  scene.totalEnemies = std::make_shared<Skirmora::Events::IntEvent>();
  scene.deployedEnemies = std::make_shared<Skirmora::Events::IntEvent>();
  scene.aliveEnemies = std::make_shared<Skirmora::Events::IntEvent>();

  bool removeOnArrival = false;
  // One flag for the whole world, because the sites share their templates. A single enabled site
  // with removal is enough to set it; the setting of a site whose end points are disabled is
  // ignored.
  for (const SiteData& site : data.sites) removeOnArrival = removeOnArrival || (site.endPoints.enabled && site.endPoints.removeOnArrival);

  World::Setup setup(world);
  Transform* root = options.parent;
  std::string rootPath;
  // Walks up from the parent and puts each name in front, so a parent "Waves" inside "Level" gives
  // "/Level/Waves". Without a parent the path stays empty.
  for (Transform* t = root; t; t = t->parent()) rootPath = "/" + t->gameObject().name + rootPath;

  for (GameObject* t : options.templates) scene.templates.push_back(t);
  for (const UnitTemplateData& t : data.templates) {
    // Templates from the caller replace the plain ones completely. They are used as they come,
    // without the collider, agent or arrival component added below, and must cover every index the
    // description uses.
    if (!options.templates.empty()) break;
    GameObject& unit = world.CreateTemplate(t.name);
    unit.AddComponent<platform::BoxCollider>([&](platform::BoxCollider& b) {
      b.size = t.size;
      // Lifts the box by half its height so that it stands on the unit's origin: a height of 2
      // puts the centre at 1 and the box spans 0 to 2.
      b.center = {0, t.size.y * 0.5f, 0};
    });
    unit.AddComponent<platform::NavMeshAgent>([&](platform::NavMeshAgent& a) { a.speed = t.speed; });
    if (removeOnArrival)
      unit.AddComponent<Skirmora::Demo::DestroyWhenCollisionWithLayer>([&](Skirmora::Demo::DestroyWhenCollisionWithLayer& d) {
        d.layersToCollideWith = {kEndPointLayer};
        d.eventAliveEnemies = scene.aliveEnemies.get();
      });
    scene.templates.push_back(&unit);
  }

  GameObject& managerObject = world.CreateGameObject("Wave Manager", root);
  scene.manager = &managerObject.AddComponent<Skirmora::WaveManager>();
  managerObject.AddComponent<Skirmora::Events::BoolEventListener>([&](Skirmora::Events::BoolEventListener& l) {
    l.gameEvent = scene.spawnerFinished.get();
    // Handlers are bound by name, here and for the statistics below, so renaming the method means
    // changing this string too.
    l.response.AddListener(*scene.manager, "SpawnerFinished");
  });

  GameObject& statsObject = world.CreateGameObject("Stats", root);
  scene.totalLabel = &world.CreateGameObject("Total Enemies", &statsObject.transform()).AddComponent<platform::Text>();
  scene.deployedLabel =
      &world.CreateGameObject("Deployed Enemies", &statsObject.transform()).AddComponent<platform::Text>();
  scene.aliveLabel = &world.CreateGameObject("Alive Enemies", &statsObject.transform()).AddComponent<platform::Text>();
  scene.stats = &statsObject.AddComponent<Skirmora::Demo::DisplayStats>([&](Skirmora::Demo::DisplayStats& d) {
    d.totalEnemiesText = scene.totalLabel;
    d.deployedEnemiesText = scene.deployedLabel;
    d.AliveEnemiesText = scene.aliveLabel;
  });
  auto listen = [&](Skirmora::Events::IntEvent& e, const char* handler) {
    statsObject.AddComponent<Skirmora::Events::IntEventListener>([&](Skirmora::Events::IntEventListener& l) {
      l.gameEvent = &e;
      l.response.AddListener(*scene.stats, handler);
    });
  };
  listen(*scene.totalEnemies, "SetTotalEnemies");
  listen(*scene.deployedEnemies, "SetDeployedEnemies");
  listen(*scene.aliveEnemies, "SetAliveEnemies");
  // Shown before anything is announced.
  scene.totalLabel->text = "Total Enemies: 0";
  scene.deployedLabel->text = "Deployed Enemies: 0";
  scene.aliveLabel->text = "Alive Enemies: 0";

  world.CreateGameObject("Navigation", root).AddComponent<platform::NavMeshSurface>([&](platform::NavMeshSurface& s) {
    const NavigationData& nav = data.navigation;
    s.grid = platform::NavGrid(nav.origin, nav.cellSize, nav.width, nav.depth);
    for (const auto& [from, to] : nav.blocked) s.grid.SetBlockedArea(from, to);
  });

  const bool ownRoot = !options.unitsRoot.empty();
  GameObject& units = ownRoot ? world.CreateGameObject(options.unitsRoot) : world.CreateGameObject("Units", root);
  // Must spell the path of the object created just above, as the spawners are given this text and
  // not a pointer. With parent "Level" and site "North" the units go under "/Level/Units/North".
  const std::string unitsPath = ownRoot ? "/" + options.unitsRoot : rootPath + "/Units";
  for (const SiteData& site : data.sites) {
    world.CreateGameObject(site.name, &units.transform());
    GameObject& object = world.CreateGameObject(site.name, root);
    // The kinds are set while the component is being added, because the four Add calls below
    // choose what to create from them.
    auto& config = object.AddComponent<Skirmora::WaveConfigurator>([&](Skirmora::WaveConfigurator& c) {
      c.startPointType = site.startArea.kind;
      c.startPointPickerType = site.startArea.picker;
      c.spawnerType = site.spawner.kind;
      c.spawnerPickerType = site.spawner.picker;
      c.needSpawnerPicker = site.spawner.kind == SpawnerType::PerWaveCustom;
      c.endPointsType = site.endPoints.enabled ? Skirmora::WaveConfigurator::EndPointsType::Enabled
                                               : Skirmora::WaveConfigurator::EndPointsType::Disabled;
      c.formationType = site.formation;
    });
    config.AddStartPointComponents();
    config.AddSpawnerComponents();
    config.AddEndPointComponents();
    config.AddFormationComponents();

    GameObject& markers = world.CreateGameObject(site.name + " markers", root);
    ConfigureStartArea(world, object, site.startArea, markers.transform());
    auto* spawner = object.GetComponent<Spawners::SpawnerBase>();
    // The spawner is used without a null check, so AddSpawnerComponents must have produced one for
    // every spawner kind.
    spawner->enemyParentObject = unitsPath + "/" + site.name;
    spawner->eventSpawnerFinished = scene.spawnerFinished.get();
    spawner->eventDeployedEnemies = scene.deployedEnemies.get();
    spawner->eventAliveEnemies = scene.aliveEnemies.get();
    // Only the two per-wave spawners have a total event to connect; the timed spawner announces no
    // total through this scene.
    if (auto* custom = dynamic_cast<Spawners::PerWaveCustom*>(spawner)) custom->eventTotalEnemies = scene.totalEnemies.get();
    if (auto* pool = dynamic_cast<Spawners::PerWaveRandomPool*>(spawner)) pool->eventTotalEnemies = scene.totalEnemies.get();
    ConfigureSpawner(*spawner, site.spawner, scene.templates);
    ConfigureEndPoints(world, object, site.endPoints, scene.templates, markers.transform());

    scene.configurators.push_back(&config);
    scene.spawners.push_back(spawner);
  }

  if (removeOnArrival) platform::Triggers::Install(world);
  return scene;
}

}  // namespace robo::game

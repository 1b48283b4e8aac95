#pragma once
// Builds the scene of a wave-site description (see WaveSiteFile.h) into a world,
// the way a level designer would set it up:
//   - one template per unit template: a box collider of its size, a navigation
//     agent, and, when a site removes units on arrival, DestroyWhenCollisionWithLayer
//     for the end-point layer;
//   - "Wave Manager": WaveManager (finding every configurator) with a bool listener
//     on the spawner-finished event calling SpawnerFinished;
//   - "Stats": DisplayStats with its three labels, fed by int listeners on the
//     total, deployed and alive events;
//   - "Navigation": the walkable grid;
//   - per site, an object named after it with a WaveConfigurator whose kinds come
//     from the file and whose adding operations make the components, which are
//     then configured and normalised; marker objects for the start entries and
//     end points; units are placed under "Units/<site name>".
// Everything is made inside one setup, so every component is configured before it
// is created. Trigger detection is installed when a site removes units on arrival.

#include <memory>
#include <string>
#include <vector>

#include "game/WaveSiteFile.h"
#include "platform/core/GameObject.h"
#include "platform/presentation/UI.h"
#include "platform/core/World.h"
#include "waves/Demo/DisplayStats.h"
#include "waves/Events/BoolEvent.h"
#include "waves/Events/IntEvent.h"
#include "waves/Spawners/SpawnerBase.h"
#include "waves/WaveConfigurator.h"
#include "waves/WaveManager.h"

namespace robo::game {

// The layer end-point volumes are on.
inline constexpr int kEndPointLayer = 9;

struct WaveSiteScene {
  // The event assets the scene's components refer to; they outlive the scene's objects.
  std::shared_ptr<Skirmora::Events::BoolEvent> spawnerFinished;
  std::shared_ptr<Skirmora::Events::IntEvent> totalEnemies, deployedEnemies, aliveEnemies;

  Skirmora::WaveManager* manager = nullptr;
  Skirmora::Demo::DisplayStats* stats = nullptr;
  platform::Text* totalLabel = nullptr;
  platform::Text* deployedLabel = nullptr;
  platform::Text* aliveLabel = nullptr;
  std::vector<platform::GameObject*> templates;
  // Per site, in file order.
  std::vector<Skirmora::WaveConfigurator*> configurators;
  std::vector<Skirmora::Spawners::SpawnerBase*> spawners;
};

// Where the site's objects go and which unit templates it spawns.
struct WaveSiteOptions {
  // Every object is made under this transform (as roots of the scene when null).
  // Its objects' names must not contain "/" (units are found by path).
  platform::Transform* parent = nullptr;
  // One template per template of the description, in its order, made by the caller
  // (a game's enemy agents); when empty, plain units are made as described above.
  std::vector<platform::GameObject*> templates;
  // When set, the units are placed under a root object of this name ("<name>/<site
  // name>") rather than under `parent`'s "Units": a shallow parent keeps the world
  // pose of every unit cheap to read.
  std::string unitsRoot;
};

WaveSiteScene BuildWaveSite(platform::World& world, const WaveSiteData& data, const WaveSiteOptions& options = {});

}  // namespace robo::game

#pragma once
// The spawn benchmark's scene, shared by bench_waves (time against the pooled
// floor) and spawn_instructions (instructions per unit, counted by callgrind):
// one world with a template unit (a box collider), a parent for the units and a
// wave site whose per-wave custom spawner places waves of kUnits units in groups
// of kGroupSize, one group per frame.

#include <memory>
#include <optional>

#include "platform/Engine.h"
#include "platform/physics/Physics.h"
#include "waves/Events/BoolEvent.h"
#include "waves/Events/IntEvent.h"
#include "waves/Spawners/PerWaveCustom.h"
#include "waves/StartPoints/ListOfTransforms.h"
#include "waves/WaveConfigurator.h"

namespace robo::bench {

using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;
using platform::World;
using Skirmora::Spawners::PerWaveCustom;

constexpr int kUnits = 2000;
constexpr int kGroupSize = 100;
constexpr int kWaves = 400;
constexpr float kFrame = 1.0f / 60.0f;

// A parent away from the origin and turned, so no step of the pose arithmetic is
// the identity.
constexpr Vector3 kMovedParentPosition{10.0f, 0.0f, 5.0f};
inline Quaternion MovedParentRotation() { return Quaternion::Euler(0.0f, 30.0f, 0.0f); }

struct SpawnSite {
  std::optional<World> world;
  std::shared_ptr<Skirmora::Events::BoolEvent> finished = std::make_shared<Skirmora::Events::BoolEvent>();
  std::shared_ptr<Skirmora::Events::IntEvent> deployed = std::make_shared<Skirmora::Events::IntEvent>();
  std::shared_ptr<Skirmora::Events::IntEvent> alive = std::make_shared<Skirmora::Events::IntEvent>();
  PerWaveCustom* spawner = nullptr;
  Transform* enemies = nullptr;
  int nextWave = 0;

  bool movedParent = false;

  void Build() {
    world.reset();
    world.emplace();
    nextWave = 0;
    GameObject& unit = world->CreateTemplate("Grunt");
    unit.AddComponent<platform::BoxCollider>();
    enemies = &world->CreateGameObject("Enemies").transform();
    if (movedParent) enemies->SetPositionAndRotation(kMovedParentPosition, MovedParentRotation());
    GameObject& marker = world->CreateGameObject("Start");
    GameObject& site = world->CreateGameObject("Site");
    auto& config = site.AddComponent<Skirmora::WaveConfigurator>([](Skirmora::WaveConfigurator& c) {
      c.needSpawnerPicker = true;
    });
    config.AddStartPointComponents();
    config.AddSpawnerComponents();
    config.AddFormationComponents();
    site.GetComponent<Skirmora::StartPoints::ListOfTransforms>()->startPoints = {&marker.transform()};
    spawner = site.GetComponent<PerWaveCustom>();
    spawner->enemyWaves.clear();
    for (int w = 0; w < kWaves; ++w) spawner->enemyWaves.push_back({"Wave", {{"Enemy 1", &unit, kUnits, kGroupSize}}, 1});
    spawner->spawnRate = 1000.0f;  // one group per frame
    spawner->autoDeploy = false;
    spawner->enemyParentObject = "Enemies";
    spawner->eventSpawnerFinished = finished.get();
    spawner->eventDeployedEnemies = deployed.get();
    spawner->eventAliveEnemies = alive.get();
    world->Step(kFrame);  // set-up on start
  }

  // Removes the placed units (and lets their destruction run).
  void Clear() {
    for (Transform* t : enemies->children()) world->Destroy(t->gameObject());
    world->Step(kFrame);
  }
};

}  // namespace robo::bench

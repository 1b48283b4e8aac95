#pragma once
// A spawn site for the spawner, configurator and manager tests: a configurator
// whose adding operations build the site (a marker start area with an in-order
// picker, a square formation, optionally end points), a unit template with a
// 1 x 1 footprint, the spawners' event assets, and a trace of every raise with
// its scaled time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "support/WorldFixture.h"
#include "waves/EndPoints/EndPoint.h"
#include "waves/Events/BoolEvent.h"
#include "waves/Events/IntEvent.h"
#include "waves/Spawners/PerWaveCustom.h"
#include "waves/Spawners/PerWaveRandomPool.h"
#include "waves/Spawners/TimedSpawner.h"
#include "waves/StartPoints/ListOfTransforms.h"
#include "waves/WaveConfigurator.h"

namespace robo::test {

struct Raise {
  std::string event;
  int value;
  float time;
  bool operator==(const Raise&) const = default;
};

// Records every raise of the events it listens to, in order.
class EventTrace : public Skirmora::Events::IGameEventListener<int>, public Skirmora::Events::IGameEventListener<bool> {
 public:
  EventTrace(std::string intName, std::string boolName) : intName_(std::move(intName)), boolName_(std::move(boolName)) {}
  std::vector<Raise>* out = nullptr;
  void OnEventRaised(int item) override { Record(intName_, item); }
  void OnEventRaised(bool item) override { Record(boolName_, item ? 1 : 0); }

 private:
  void Record(const std::string& name, int value) {
    out->push_back({name, value, platform::World::Current().time().time()});
  }
  std::string intName_, boolName_;
};

class SpawnSiteTest : public WorldFixture {
 protected:
  using SpawnerType = Skirmora::Spawners::SpawnerEnum::SpawnerType;

  SpawnSiteTest() {
    finished = std::make_shared<Skirmora::Events::BoolEvent>();
    deployed = std::make_shared<Skirmora::Events::IntEvent>();
    alive = std::make_shared<Skirmora::Events::IntEvent>();
    total = std::make_shared<Skirmora::Events::IntEvent>();
    deployedTrace.out = aliveTrace.out = totalTrace.out = finishedTrace.out = &raises;
    deployed->RegisterListener(static_cast<Skirmora::Events::IGameEventListener<int>&>(deployedTrace));
    alive->RegisterListener(static_cast<Skirmora::Events::IGameEventListener<int>&>(aliveTrace));
    total->RegisterListener(static_cast<Skirmora::Events::IGameEventListener<int>&>(totalTrace));
    finished->RegisterListener(static_cast<Skirmora::Events::IGameEventListener<bool>&>(finishedTrace));
    MakeTemplates();
  }

  void MakeTemplates() {
    grunt = &world().CreateTemplate("Grunt");
    grunt->AddComponent<platform::BoxCollider>();
    brute = &world().CreateTemplate("Brute");
    brute->AddComponent<platform::BoxCollider>();
  }

  // A site of the given spawner kind at the origin, its one marker at `start`.
  // The spawner is returned configured with the events; `configure` sets the rest.
  template <class S, class F>
  S& MakeSite(SpawnerType kind, F configure, platform::Vector3 start = {10, 0, 0}, const char* name = "Site") {
    platform::GameObject& site = world().CreateGameObject(name);
    auto& config = site.AddComponent<Skirmora::WaveConfigurator>([&](Skirmora::WaveConfigurator& c) {
      c.spawnerType = kind;
      c.needSpawnerPicker = kind == SpawnerType::PerWaveCustom;
    });
    config.AddStartPointComponents();
    config.AddSpawnerComponents();
    config.AddEndPointComponents();
    config.AddFormationComponents();
    platform::GameObject& marker = world().CreateGameObject(std::string(name) + " marker");
    marker.transform().SetPosition(start);
    site.GetComponent<Skirmora::StartPoints::ListOfTransforms>()->startPoints = {&marker.transform()};
    S& spawner = *site.GetComponent<S>();
    spawner.eventSpawnerFinished = finished.get();
    spawner.eventDeployedEnemies = deployed.get();
    spawner.eventAliveEnemies = alive.get();
    configure(spawner);
    configs.push_back(&config);
    return spawner;
  }

  // Deployed-unit counts per scaled time, in time order: one entry per group.
  std::vector<std::pair<float, int>> Groups() const {
    std::vector<std::pair<float, int>> out;
    for (const Raise& r : raises) {
      if (r.event != "deployed") continue;
      if (!out.empty() && out.back().first == r.time)
        ++out.back().second;
      else
        out.push_back({r.time, 1});
    }
    return out;
  }
  std::vector<int> GroupSizes() const {
    std::vector<int> sizes;
    for (const auto& g : Groups()) sizes.push_back(g.second);
    return sizes;
  }
  int Count(const std::string& event, int value) const {
    int n = 0;
    for (const Raise& r : raises) n += r.event == event && r.value == value;
    return n;
  }
  std::vector<float> FinishedTimes(bool value) const {
    std::vector<float> times;
    for (const Raise& r : raises)
      if (r.event == "finished" && r.value == (value ? 1 : 0)) times.push_back(r.time);
    return times;
  }
  // Every live clone of `original` in the scene.
  std::vector<platform::GameObject*> Units(const platform::GameObject& original) {
    std::vector<platform::GameObject*> out;
    for (platform::GameObject* o : world().AllObjects())
      if (o->name == original.name + "(Clone)") out.push_back(o);
    return out;
  }

  std::shared_ptr<Skirmora::Events::BoolEvent> finished;
  std::shared_ptr<Skirmora::Events::IntEvent> deployed, alive, total;
  EventTrace deployedTrace{"deployed", ""}, aliveTrace{"alive", ""}, totalTrace{"total", ""},
      finishedTrace{"", "finished"};
  std::vector<Raise> raises;
  std::vector<Skirmora::WaveConfigurator*> configs;
  platform::GameObject* grunt = nullptr;
  platform::GameObject* brute = nullptr;
};

}  // namespace robo::test

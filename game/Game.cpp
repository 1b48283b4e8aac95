/*
 * Copies the content into shared storage, sets the catalogue statics, ad settings and store links
 * from it, and registers three scene builders that are run later, when a scene is loaded. Each
 * builder ends by adding a check object whose Awake inspects the finished scene and logs what is
 * wrong. CheckGame relies on that: it loads every scene in a throwaway world, captures the log and
 * returns the error lines.
 */
#include "game/Game.h"

#include <memory>

#include "ads/AdSettings.h"
#include "frontend/StoreLinks.h"
#include "game/GamePlayScene.h"
#include "game/MainMenuScene.h"
#include "game/SceneParts.h"
#include "game/StartupScene.h"
#include "platform/core/Log.h"
#include "progress/PlayerData.h"

namespace robo::game {

using platform::World;

namespace {

using CheckFn = void (*)(const World&, parts::SceneCheck&);

// The last object of every scene: once the whole scene has been made, checks its
// scene data and logs each problem as an error naming the object and field.
class SceneAssemblyCheck : public platform::Behaviour<SceneAssemblyCheck> {
 public:
  std::string scene;
  CheckFn check = nullptr;

 protected:
  void Awake() override {
    parts::SceneCheck c(scene);
    if (check) check(world(), c);
    c.Report();
  }
};

void AddCheck(World& world, std::string_view scene, CheckFn check) {
  // Awake reads both fields, so they are set in the initialiser and not after AddComponent
  // returns.
  world.CreateGameObject("SceneAssemblyCheck").AddComponent<SceneAssemblyCheck>([&](SceneAssemblyCheck& s) {
    s.scene = std::string(scene);
    s.check = check;
  });
}

}  // namespace

void InstallGame(World& world, const GameContent& content) {
  // The scene builders below hold this copy, so it lives as long as the build list does.
  auto shared = std::make_shared<const GameContent>(content);
  PlayerData::totalLevels = static_cast<std::int32_t>(content.levels.size());
  PlayerData::totalRobots = static_cast<std::int32_t>(content.robots.size());
  PlayerData::totalCars = static_cast<std::int32_t>(content.cars.size());
  PlayerData::totalBats = static_cast<std::int32_t>(content.bats.size());
  AdSettings::Apply(content.settings.ads);
  StoreLinks links;
  links.developerPage = content.settings.developerPageUrl;
  links.gamePage = content.settings.gamePageUrl;
  StoreLinks::Apply(links);
  // Made once per world and shared by every load of the GamePlay scene, so a restart reuses the
  // same templates.
  auto assets = std::make_shared<const GamePlayAssets>(MakeGamePlayAssets(world, content));

  platform::BuildList list;
  list.Add({std::string(kStartupScene), [shared](World& w) {
              BuildStartupScene(w, *shared);
              AddCheck(w, kStartupScene, &CheckStartupScene);
            }});
  list.Add({std::string(kMainMenuScene), [shared](World& w) {
              BuildMainMenuScene(w, *shared);
              AddCheck(w, kMainMenuScene, &CheckMainMenuScene);
            }});
  list.Add({std::string(kGamePlayScene), [shared, assets](World& w) {
              BuildGamePlayScene(w, *shared, *assets);
              AddCheck(w, kGamePlayScene, &CheckGamePlayScene);
            }});
  world.SetBuildList(std::move(list));
}

void Boot(World& world) { world.LoadScene(0); }

std::vector<std::string> CheckGame(const GameContent& content) {
  std::vector<std::string> problems;
  // The bound must match the number of scenes InstallGame adds to the build list.
  for (int index = 0; index < 3; ++index) {
    World world;
    auto log = std::make_shared<platform::CapturedLogSink>();
    // Attached before InstallGame so that errors logged while installing are collected too.
    world.log().AddSink(log);
    InstallGame(world, content);
    world.LoadScene(index);
    world.Step(0.0f);
    for (const platform::LogEntry& e : log->entries())
      if (e.level == platform::LogLevel::Error) problems.push_back(e.message);
  }
  return problems;
}

}  // namespace robo::game

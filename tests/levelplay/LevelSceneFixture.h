#pragma once
// A level scene ("GamePlay") as the game builds it, for the level controller's
// tests: the long-lived services (advertising over the recording network with no
// latency, sound player, scene loader) made first, then the level scene loaded
// from the build list, so the controller is created after the whole scene exists.
//
// Per character id (kCharacters of each kind): a robot, a car, a bat and a flying
// car, each tagged "Player", with its controller, a transformation effect child,
// renderers (skinned for robots, mesh for the others), a weapon launcher, a weapon
// controller and a box collider. Ten level definitions, inactive, each with a
// spawn point and a content child. Cameras, minimap, canvases, panels, texts and
// the health bar as the controller's fields name them.

#include <functional>
#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "frontend/AsyncLoading.h"
#include "frontend/AudioManager.h"
#include "frontend/LoadingData.h"
#include "levelplay/FlyPlayerShooter.h"
#include "levelplay/GamePlayManager.h"
#include "levelplay/LevelManager.h"
#include "platform/kit/WeaponController.h"
#include "platform/kit/WeaponLauncher.h"
#include "platform/physics/Physics.h"
#include "platform/presentation/Audio.h"
#include "progress/PlayerData.h"

namespace robo::test {

constexpr int kCharacters = 3;

struct LevelScene {
  GamePlayManager* gpm = nullptr;
  std::vector<platform::GameObject*> robots, cars, bats, flyingCars, levels, stars;
  platform::GameObject* controller = nullptr;
};

// Edits made to the controller and its scene before the scene is created.
using SceneEdit = std::function<void(GamePlayManager&, LevelScene&, platform::World&)>;

class LevelSceneFixture : public AdsFixture {
 protected:
  LevelSceneFixture() { MakeServices(); }

  void MakeServices() {
    platform::World& w = world();
    audio = &w.CreateGameObject("AudioManager").AddComponent<AudioManager>([](AudioManager& m) {
      for (const char* name : {"BtnClick", "LevelComplete", "BG"}) {
        Sound s;
        s.name = name;
        s.clip = platform::AudioClip::Make(name, 0.5f);
        m.sounds.push_back(s);
      }
    });
    auto& loaderObject = w.CreateGameObject("Loader");
    auto& screen = w.CreateGameObject("LoadingScreen", &loaderObject.transform());
    auto& fill = screen.AddComponent<platform::Image>();
    auto& group = screen.AddComponent<platform::CanvasGroup>();
    loader = &loaderObject.AddComponent<AsyncLoading>([&](AsyncLoading& l) {
      l.loadingScreen = &screen;
      l.fillImage = &fill;
      l.canvasGroup = &group;
    });
    w.SetBuildList(platform::BuildList{
        {"Start", [](platform::World&) {}},
        {"MainMenu", [](platform::World&) {}},
        {"GamePlay", [this](platform::World& world) { Build(world); }},
    });
  }

  // Loads the level scene (at once when called between frames) and runs one frame,
  // so the controller has started. The sounds heard so far are forgotten.
  void LoadLevel(int level = 0, SceneEdit edit = {}) {
    PlayerData::SelectedLevelID(level);
    edit_ = std::move(edit);
    world().LoadScene("GamePlay");
    Step();
    sounds().Clear();
  }

  void Build(platform::World& w) {
    s = LevelScene{};
    auto& gc = w.CreateGameObject("GameController");
    gc.tag = "GameController";
    s.controller = &gc;
    auto ui = [&](const char* name) { return &w.CreateGameObject(name); };
    auto canvas = [&](const char* name) { return &ui(name)->AddComponent<platform::Canvas>(); };
    auto text = [&](const char* name) { return &ui(name)->AddComponent<platform::Text>(); };
    // Inside the scene's setup: the controller is created (Awake) only after the
    // whole scene below is built and configured.
    GamePlayManager& cfg = gc.AddComponent<GamePlayManager>();
    s.gpm = &cfg;
    cfg.panelLevelComplete = ui("PanelLevelComplete");
    cfg.panelLevelFailed = ui("PanelLevelFailed");
    cfg.panelPause = ui("PanelPause");
    cfg.ObjectivePanel = ui("ObjectivePanel");
    for (auto p : {cfg.panelLevelComplete, cfg.panelLevelFailed, cfg.panelPause, cfg.ObjectivePanel}) p->SetActive(false);
    for (int i = 0; i < kCharacters; ++i) {
      s.robots.push_back(&Form<platform::RobotController, platform::SkinnedMeshRenderer>(w, "Robot", i));
      s.cars.push_back(&Form<platform::CarController, platform::MeshRenderer>(w, "Car", i));
      s.bats.push_back(&Form<platform::FlightController, platform::MeshRenderer>(w, "Bat", i));
      auto& flyingCar = Form<platform::FlightController, platform::MeshRenderer>(w, "FlyingCar", i);
      flyingCar.SetActive(false);
      s.flyingCars.push_back(&flyingCar);
      cfg.controllerRobots.emplace_back(s.robots.back()->GetComponent<platform::RobotController>());
      cfg.controllerCars.emplace_back(s.cars.back()->GetComponent<platform::CarController>());
      cfg.controllerBats.emplace_back(s.bats.back()->GetComponent<platform::FlightController>());
      cfg.controllerFlyingCars.emplace_back(flyingCar.GetComponent<platform::FlightController>());
    }
    cfg.map = &ui("Minimap")->AddComponent<platform::Minimap>();
    for (int i = 0; i < 3; ++i) {
      auto& star = *ui(("Star " + std::to_string(i)).c_str());
      star.SetActive(false);
      cfg.stars.emplace_back(&star.AddComponent<platform::StarEffect>());
      s.stars.push_back(&star);
    }
    cfg.cameraRobot = &ui("CameraRobot")->AddComponent<platform::RobotChaseCamera>();
    cfg.cameraCar = &ui("CameraCar")->AddComponent<platform::CarChaseCamera>();
    cfg.cameraBat = &ui("CameraBat")->AddComponent<platform::FlightCamera>();
    cfg.cameraFlyingCar = &ui("CameraFlyingCar")->AddComponent<platform::FlightCamera>();
    for (platform::Component* c : std::initializer_list<platform::Component*>{
             cfg.cameraRobot.get(), cfg.cameraCar.get(), cfg.cameraBat.get(), cfg.cameraFlyingCar.get()})
      c->gameObject().SetActive(false);
    cfg.UICamera = &ui("UICamera")->AddComponent<platform::Camera>();
    cfg.UICamera->gameObject().SetActive(false);
    cfg.canvasCar = canvas("CanvasCar");
    cfg.canvasRobot = canvas("CanvasRobot");
    cfg.canvasBat = canvas("CanvasBat");
    cfg.canvasTransition = canvas("CanvasTransition");
    cfg.canvasMinimap = canvas("CanvasMinimap");
    cfg.canvasFlyingCar = canvas("CanvasFlyingCar");
    for (auto c : {cfg.canvasCar, cfg.canvasRobot, cfg.canvasBat, cfg.canvasFlyingCar}) c->gameObject().SetActive(false);
    cfg.gamePlayOverlay = ui("GamePlayOverlay");
    cfg.objectiveText = text("ObjectiveText");
    cfg.rewardPointsText = text("RewardPointsText");
    cfg.killPointText = text("KillPointText");
    cfg.levelCompleteCoinText = text("LevelCompleteCoinText");
    cfg.healthBar = &ui("HealthBar")->AddComponent<platform::Image>();
    cfg.Pause = &ui("PauseButton")->AddComponent<platform::Image>();
    cfg.playerTotalHealth = 100.0f;
    for (int i = 0; i < 10; ++i) {
      auto& level = w.CreateGameObject("Level " + std::to_string(i));
      auto& spawn = w.CreateGameObject("Spawn", &level.transform());
      spawn.transform().SetPosition({10.0f + static_cast<float>(i), 0.0f, -4.0f});
      w.CreateGameObject("Content", &level.transform());
      level.SetActive(false);
      s.levels.push_back(&level);
      cfg.levelmanager.emplace_back(&level.AddComponent<LevelManager>([&](LevelManager& m) {
        m.playerSpawnPoint = &spawn.transform();
        m.Objective = "Objective " + std::to_string(i);
        m.requiredKillPonts = 1000 * (i + 1);
        m.coinReward = 50 + 10 * i;
      }));
    }
    for (auto& level : cfg.levelmanager)
      if (level) level->gameManager = s.gpm;
    if (edit_) edit_(cfg, s, w);
  }

  template <class Controller, class Render>
  platform::GameObject& Form(platform::World& w, const std::string& kind, int id) {
    auto& form = w.CreateGameObject(kind + " " + std::to_string(id));
    form.tag = "Player";
    form.transform().SetPosition({static_cast<float>(id) * 3.0f, 0.0f, 0.0f});
    form.AddComponent<Controller>();
    form.AddComponent<platform::BoxCollider>();
    form.AddComponent<platform::WeaponLauncher>();
    form.AddComponent<platform::WeaponController>();
    if (kind == "Robot") form.AddComponent<FlyPlayerShooter>();
    auto& fx = w.CreateGameObject("Effect", &form.transform());
    fx.AddComponent<platform::ParticleSystem>();
    auto& body = w.CreateGameObject("Body", &form.transform());
    body.AddComponent<Render>();
    w.CreateGameObject("Wheel", &body.transform()).AddComponent<Render>();
    return form;
  }

  GamePlayManager& gpm() { return *s.gpm; }
  platform::RecordingAudioOutput& sounds() { return *platform::RecordingAudioOutput::Of(world()); }
  std::size_t Played(const char* name) { return sounds().CountPlays(name); }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const auto& e : log().entries())
      if (e.level == platform::LogLevel::Error) out.push_back(e.message);
    return out;
  }
  std::size_t InterstitialRequests(const std::string& unit) {
    std::size_t n = 0;
    for (const auto& r : net().requests())
      if (r.format == platform::AdFormat::Interstitial && r.adUnitId == unit) ++n;
    return n;
  }

  AudioManager* audio = nullptr;
  AsyncLoading* loader = nullptr;
  LevelScene s;

 private:
  SceneEdit edit_;
};

}  // namespace robo::test

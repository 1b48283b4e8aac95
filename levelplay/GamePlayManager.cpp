/*
 * Runs one level from the objective panel to the complete or failed panel. Awake copies the stored
 * selections, Start fills the views, and ButtonObjectiveOK puts the robot into play. From then on
 * combat reports reach AddRewardPoints and PlayerDamage, which change the counters and call
 * LevelComplete or LevelFailed once a limit is met. The end steps and the transformation share
 * levelEnded_ and transformTo: the first shuts out later reports, the second tells
 * ActivateControlls which canvas to switch. Lookups of levels and forms yield null for whatever
 * the scene lacks, and the steps that use them test for it.
 */
#include "levelplay/GamePlayManager.h"

#include <fmt/format.h>

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "frontend/AsyncLoading.h"
#include "frontend/AudioManager.h"
#include "frontend/LoadingData.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/kit/WeaponLauncher.h"
#include "progress/PlayerData.h"

namespace {

// Looks up one entry by a signed index, since the indices come from stored selections. An index
// below 0, one past the end and an unset entry all give null, so callers need a single test. With
// 3 entries, -1 and 3 give null and 2 gives the last entry.
template <class T>
T* At(const std::vector<platform::Ref<T>>& list, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

// Base overload for a plain object pointer; the Ref overload below ends here when it holds a
// GameObject.
void SetActive(platform::GameObject* object, bool value) {
  if (object) object->SetActive(value);
}

// Takes a reference to an object or to a component. For a component it switches the whole object
// that carries it, not just the component.
template <class T>
void SetActive(const platform::Ref<T>& ref, bool value) {
  // The choice is made at compile time and the other branch is not instantiated, so T needs
  // gameObject() only when it is a component type.
  if constexpr (std::is_same_v<T, platform::GameObject>) {
    SetActive(ref.get(), value);
  } else {
    if (T* c = ref.get()) c->gameObject().SetActive(value);
  }
}

// Counterpart for the raw component pointers that At and the Selected lookups return; null is
// accepted.
template <class T>
void SetObjectActive(T* component, bool value) {
  if (component) component->gameObject().SetActive(value);
}

// Switches the canvas component and leaves its object's active flag alone. The minimap canvas is
// controlled both ways, so code that shows it again has to restore both switches.
void SetDrawn(const platform::Ref<platform::Canvas>& canvas, bool value) {
  if (canvas) canvas->SetEnabled(value);
}

}  // namespace

// Members left out of this list take their default initialisers: a copy starts with levelEnded_
// false, no running transition and health 0 until its own Awake fills it. A new configured field
// has to be added here by hand, or copies silently get its default value.
GamePlayManager::GamePlayManager(const GamePlayManager& o)
    : platform::Behaviour<GamePlayManager>(o),
      levelmanager(o.levelmanager),
      panelLevelComplete(o.panelLevelComplete),
      panelLevelFailed(o.panelLevelFailed),
      panelPause(o.panelPause),
      ObjectivePanel(o.ObjectivePanel),
      controllerRobots(o.controllerRobots),
      controllerCars(o.controllerCars),
      controllerBats(o.controllerBats),
      controllerFlyingCars(o.controllerFlyingCars),
      map(o.map),
      stars(o.stars),
      cameraRobot(o.cameraRobot),
      cameraCar(o.cameraCar),
      cameraBat(o.cameraBat),
      cameraFlyingCar(o.cameraFlyingCar),
      UICamera(o.UICamera),
      canvasCar(o.canvasCar),
      canvasRobot(o.canvasRobot),
      canvasBat(o.canvasBat),
      canvasTransition(o.canvasTransition),
      canvasMinimap(o.canvasMinimap),
      canvasFlyingCar(o.canvasFlyingCar),
      gamePlayOverlay(o.gamePlayOverlay),
      objectiveText(o.objectiveText),
      rewardPointsText(o.rewardPointsText),
      killPointText(o.killPointText),
      levelCompleteCoinText(o.levelCompleteCoinText),
      transformWait(o.transformWait),
      playerTotalHealth(o.playerTotalHealth),
      healthBar(o.healthBar),
      Pause(o.Pause) {}

// Unlike the copy constructor, this table covers run-time state as well, levelEnded_ included; the
// transition handle is not listed. A new field becomes reachable by name once it has an entry
// here.
const platform::FieldTable* GamePlayManager::Fields() const {
  // Built on the first call and shared by all instances, so the returned pointer stays valid after
  // the call.
  static const platform::FieldTable table{{
      PLATFORM_FIELD(GamePlayManager, levelmanager),
      PLATFORM_FIELD(GamePlayManager, panelLevelComplete),
      PLATFORM_FIELD(GamePlayManager, panelLevelFailed),
      PLATFORM_FIELD(GamePlayManager, panelPause),
      PLATFORM_FIELD(GamePlayManager, ObjectivePanel),
      PLATFORM_FIELD(GamePlayManager, controllerRobots),
      PLATFORM_FIELD(GamePlayManager, controllerCars),
      PLATFORM_FIELD(GamePlayManager, controllerBats),
      PLATFORM_FIELD(GamePlayManager, controllerFlyingCars),
      PLATFORM_FIELD(GamePlayManager, map),
      PLATFORM_FIELD(GamePlayManager, stars),
      PLATFORM_FIELD(GamePlayManager, cameraRobot),
      PLATFORM_FIELD(GamePlayManager, cameraCar),
      PLATFORM_FIELD(GamePlayManager, cameraBat),
      PLATFORM_FIELD(GamePlayManager, cameraFlyingCar),
      PLATFORM_FIELD(GamePlayManager, UICamera),
      PLATFORM_FIELD(GamePlayManager, canvasCar),
      PLATFORM_FIELD(GamePlayManager, canvasRobot),
      PLATFORM_FIELD(GamePlayManager, canvasBat),
      PLATFORM_FIELD(GamePlayManager, canvasTransition),
      PLATFORM_FIELD(GamePlayManager, canvasMinimap),
      PLATFORM_FIELD(GamePlayManager, canvasFlyingCar),
      PLATFORM_FIELD(GamePlayManager, gamePlayOverlay),
      PLATFORM_FIELD(GamePlayManager, objectiveText),
      PLATFORM_FIELD(GamePlayManager, rewardPointsText),
      PLATFORM_FIELD(GamePlayManager, killPointText),
      PLATFORM_FIELD(GamePlayManager, levelCompleteCoinText),
      PLATFORM_FIELD(GamePlayManager, transformWait),
      PLATFORM_FIELD(GamePlayManager, playerTotalHealth),
      PLATFORM_FIELD(GamePlayManager, healthBar),
      PLATFORM_FIELD(GamePlayManager, Pause),
      PLATFORM_FIELD(GamePlayManager, playerCurrentHealth),
      PLATFORM_FIELD(GamePlayManager, wait),
      PLATFORM_FIELD(GamePlayManager, halfSecondWait),
      PLATFORM_FIELD(GamePlayManager, currentKillPoints),
      PLATFORM_FIELD(GamePlayManager, selectedCarID),
      PLATFORM_FIELD(GamePlayManager, selectedRobotID),
      PLATFORM_FIELD(GamePlayManager, selectedBatID),
      PLATFORM_FIELD(GamePlayManager, currentLevel),
      PLATFORM_FIELD(GamePlayManager, transformTo),
      PLATFORM_FIELD(GamePlayManager, transformFrom),
      PLATFORM_FIELD(GamePlayManager, levelManager),
      PLATFORM_FIELD(GamePlayManager, characterCurrentPosition),
      PLATFORM_FIELD(GamePlayManager, characterCurrentRotation),
      PLATFORM_FIELD(GamePlayManager, particles),
      PLATFORM_FIELD(GamePlayManager, renderers),
      PLATFORM_FIELD(GamePlayManager, skinRenderers),
      PLATFORM_FIELD(GamePlayManager, currentActiveCharacter),
      PLATFORM_FIELD(GamePlayManager, levelEnded_),
  }};
  return &table;
}

LevelManager* GamePlayManager::LevelAt(std::int32_t index) const { return At(levelmanager, index); }
// Asks PlayerData on each call, whereas the form lookups below use the IDs copied in Awake. Once
// ButtonNextClicked has stored the next level, this returns that one and not the level just
// played.
LevelManager* GamePlayManager::SelectedLevel() const { return LevelAt(PlayerData::SelectedLevelID()); }
platform::RobotController* GamePlayManager::SelectedRobot() const { return At(controllerRobots, selectedRobotID); }
platform::CarController* GamePlayManager::SelectedCar() const { return At(controllerCars, selectedCarID); }
platform::FlightController* GamePlayManager::SelectedBat() const { return At(controllerBats, selectedBatID); }
// Flying cars have no ID of their own: car 2 turns into flying car 2, so both lists must be in the
// same order.
platform::FlightController* GamePlayManager::SelectedFlyingCar() const {
  return At(controllerFlyingCars, selectedCarID);
}

void GamePlayManager::PlaySound(const char* name) {
  if (AudioManager* audio = AudioManager::instance.get()) audio->Play(name);
}

void GamePlayManager::Interstitial(const std::string& unit) {
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestInterstitialPreLoadAd(unit);
    ads->showInterstitialPreLoadAd(unit);
  }
}

// The loader call takes no argument, so the name has to be in LoadingData before it is made.
// Without a loader the error is logged and the current scene stays.
void GamePlayManager::LoadScene(const char* name) {
  LoadingData::sceneName = name;
  if (AsyncLoading* loader = AsyncLoading::_instance.get()) {
    loader->LoadScene();
  } else {
    world().log().Error(fmt::format("GamePlayManager: no scene loader to load \"{}\"", name));
  }
}

// Runs before Start and prepares what the other methods read. After it none of the handled robots,
// cars and bats is active until ButtonObjectiveOK brings in the selected robot.
void GamePlayManager::Awake() {
  platform::World& w = world();
  // LevelFailed sets the scale to 0, and HomeBtnClicked does not put it back, so a level begins by
  // setting it itself.
  w.time().timeScale = 1.0f;
  // The robot count bounds all three lists. At makes a shorter car or bat list harmless, but cars
  // or bats beyond the robot count are not reached here, so the lists should match in length.
  for (std::size_t i = 0; i < controllerRobots.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    SetObjectActive(At(controllerRobots, index), false);
    SetObjectActive(At(controllerBats, index), false);
    SetObjectActive(At(controllerCars, index), false);
  }
  // The copies must be made before SelectedRobot is used below, because the form lookups index
  // with them and they are 0 until now.
  selectedCarID = PlayerData::SelectedCarID();
  selectedRobotID = PlayerData::SelectedRobotID();
  selectedBatID = PlayerData::SelectedBatID();
  currentLevel = PlayerData::SelectedLevelID();
  // Made here and not in the initialiser, so that the transformWait configured for the scene
  // counts instead of the default 0.2.
  wait = platform::WaitForSeconds{transformWait};
  halfSecondWait = platform::WaitForSeconds{0.5f};
  currentKillPoints = 0;
  playerCurrentHealth = playerTotalHealth;
  SetActive(cameraRobot, true);
  if (cameraRobot) {
    platform::RobotController* robot = SelectedRobot();
    // A missing robot clears the target, so the camera does not keep one set earlier.
    cameraRobot->target = robot ? &robot->transform() : nullptr;
  }
}

// RewardedVideoAd only shows the video; the coins arrive through this subscription when the
// service reports it as completed.
void GamePlayManager::OnEnable() {
  if (AdsPlugin* ads = AdsPlugin::Instance())
    ads->onCompleteRewardedVideo.Add<&GamePlayManager::DoubleCoinReward>(*this);
}

// Must name the same method and object as the Add in OnEnable, so that enabling again does not
// leave two subscriptions and pay the reward twice.
void GamePlayManager::OnDisable() {
  if (AdsPlugin* ads = AdsPlugin::Instance())
    ads->onCompleteRewardedVideo.Remove<&GamePlayManager::DoubleCoinReward>(*this);
}

// Needs the IDs copied in Awake. It reports and repairs nothing: checks continue after a failure,
// so one run lists all the gaps it can find.
bool GamePlayManager::CheckSceneData() {
  platform::Log& log = world().log();
  const std::string who = "GamePlayManager on \"" + gameObject().name + "\": ";
  bool ok = true;
  // Logs and clears the result without leaving the method, which is what lets the later checks
  // still run.
  auto fail = [&](const std::string& what) {
    log.Error(who + what);
    ok = false;
  };
  auto need = [&](bool present, const char* field) {
    if (!present) fail(fmt::format("{} is not set", field));
  };
  // Awake indexes cars and bats by robot number, and GetActiveCharacter indexes all four lists by
  // car number. The comparisons therefore pass when robots and cars are equal in number, bats are
  // at least as many, and flying cars at least as many as cars. With 3 robots, 2 cars, 3 bats and
  // 2 flying cars there is one error, for the cars.
  const std::size_t robots = controllerRobots.size();
  if (controllerCars.size() < robots)
    fail(fmt::format("controllerCars has {} entries, fewer than the {} of controllerRobots", controllerCars.size(), robots));
  if (controllerBats.size() < robots)
    fail(fmt::format("controllerBats has {} entries, fewer than the {} of controllerRobots", controllerBats.size(), robots));
  const std::size_t cars = controllerCars.size();
  if (controllerRobots.size() < cars)
    fail(fmt::format("controllerRobots has {} entries, fewer than the {} of controllerCars", robots, cars));
  if (controllerBats.size() < cars)
    fail(fmt::format("controllerBats has {} entries, fewer than the {} of controllerCars", controllerBats.size(), cars));
  if (controllerFlyingCars.size() < cars)
    fail(fmt::format("controllerFlyingCars has {} entries, fewer than the {} of controllerCars",
                     controllerFlyingCars.size(), cars));
  // A negative total is raised to 0 first; cast directly to size_t it would become a huge number
  // and be reported as missing levels.
  const auto levels = static_cast<std::size_t>(std::max(0, PlayerData::totalLevels));
  if (levelmanager.size() < levels)
    fail(fmt::format("levelmanager has {} level definitions, {} are needed", levelmanager.size(), levels));
  // Goes over all entries, including those beyond the needed count. ButtonObjectiveOK leaves the
  // robot where it stands when the spawn point is missing.
  for (std::size_t i = 0; i < levelmanager.size(); ++i) {
    const LevelManager* level = levelmanager[i].get();
    if (!level) {
      fail(fmt::format("levelmanager[{}] is not set", i));
    } else if (!level->playerSpawnPoint) {
      fail(fmt::format("levelmanager[{}] (\"{}\") has no playerSpawnPoint", i, level->gameObject().name));
    }
  }
  // These lookups return null for an index out of range as well as for an unset entry, so one
  // message covers both cases.
  if (!SelectedLevel()) fail(fmt::format("the selected level {} has no level definition", PlayerData::SelectedLevelID()));
  if (!SelectedRobot()) fail(fmt::format("controllerRobots has no robot {} (the selected robot)", selectedRobotID));
  if (!SelectedCar()) fail(fmt::format("controllerCars has no car {} (the selected car)", selectedCarID));
  if (!SelectedBat()) fail(fmt::format("controllerBats has no bat {} (the selected bat)", selectedBatID));
  if (!SelectedFlyingCar())
    fail(fmt::format("controllerFlyingCars has no flying car {} (the selected car)", selectedCarID));
  // Generic because the lists hold different controller types. Transition takes the particle
  // system from the departing form's tree, so a form without one would change with no visible
  // effect.
  auto effects = [&](const auto& list, const char* field) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto* form = list[i].get();
      if (!form) {
        fail(fmt::format("{}[{}] is not set", field, i));
      } else if (!form->gameObject().template GetComponentInChildren<platform::ParticleSystem>(true)) {
        fail(fmt::format("{}[{}] (\"{}\") carries no transformation effect", field, i, form->gameObject().name));
      }
    }
  };
  effects(controllerRobots, "controllerRobots");
  effects(controllerCars, "controllerCars");
  effects(controllerBats, "controllerBats");
  effects(controllerFlyingCars, "controllerFlyingCars");
  need(static_cast<bool>(panelLevelComplete), "panelLevelComplete");
  need(static_cast<bool>(panelLevelFailed), "panelLevelFailed");
  need(static_cast<bool>(panelPause), "panelPause");
  need(static_cast<bool>(ObjectivePanel), "ObjectivePanel");
  need(static_cast<bool>(map), "map");
  // A list cannot be unset, so an empty one counts as missing; LevelComplete then shows no star.
  need(!stars.empty(), "stars");
  need(static_cast<bool>(cameraRobot), "cameraRobot");
  need(static_cast<bool>(cameraCar), "cameraCar");
  need(static_cast<bool>(cameraBat), "cameraBat");
  need(static_cast<bool>(cameraFlyingCar), "cameraFlyingCar");
  need(static_cast<bool>(UICamera), "UICamera");
  need(static_cast<bool>(canvasCar), "canvasCar");
  need(static_cast<bool>(canvasRobot), "canvasRobot");
  need(static_cast<bool>(canvasBat), "canvasBat");
  need(static_cast<bool>(canvasMinimap), "canvasMinimap");
  need(static_cast<bool>(canvasFlyingCar), "canvasFlyingCar");
  need(static_cast<bool>(gamePlayOverlay), "gamePlayOverlay");
  need(static_cast<bool>(objectiveText), "objectiveText");
  need(static_cast<bool>(killPointText), "killPointText");
  need(static_cast<bool>(levelCompleteCoinText), "levelCompleteCoinText");
  need(static_cast<bool>(healthBar), "healthBar");
  need(static_cast<bool>(Pause), "Pause");
  // Written as a negated comparison so that NaN fails too, which a test for <= 0 would let
  // through. PlayerDamage divides by this value.
  if (!(playerTotalHealth > 0.0f)) fail(fmt::format("playerTotalHealth is {}, it must be above 0", playerTotalHealth));
  return ok;
}

// The check is called for its log entries; its result is not used and the scene starts either way.
// The level object and the robot stay off until the player confirms the objective.
void GamePlayManager::Start() {
  CheckSceneData();
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestBannerAd();
    ads->showBannerAd();
  }
  if (cameraRobot) {
    platform::RobotController* robot = SelectedRobot();
    cameraRobot->target = robot ? &robot->transform() : nullptr;
  }
  // Each camera type takes its target in its own form: a transform for the robot and car cameras,
  // an object for the flight camera. The flying car's camera gets its target in Transition, when
  // that form arrives.
  if (cameraCar) {
    platform::CarController* car = SelectedCar();
    cameraCar->playerCar = car ? &car->transform() : nullptr;
  }
  if (cameraBat) {
    platform::FlightController* bat = SelectedBat();
    cameraBat->target = bat ? &bat->gameObject() : nullptr;
  }
  if (objectiveText) {
    if (const LevelManager* level = SelectedLevel()) objectiveText->text = level->Objective;
  }
  SetActive(ObjectivePanel, true);
  SetActive(UICamera, true);
  SetActive(gamePlayOverlay, false);
  SetDrawn(canvasMinimap, false);
}

// The target reads 0 without a level. With 3 points and a requirement of 10 the text is "3 / 10".
void GamePlayManager::UpdateKillPointText(const LevelManager* level) {
  if (!killPointText) return;
  const std::int32_t target = level ? level->requiredKillPonts : 0;
  killPointText->text = fmt::format("{} / {}", currentKillPoints, target);
}

// Turns the waiting scene into a running level. It has to leave the robot as the one active form,
// because the first transformation finds its departing form by looking for the active one.
void GamePlayManager::ButtonObjectiveOK() {
  PlaySound("BtnClick");
  SetActive(ObjectivePanel, false);
  LevelManager* level = SelectedLevel();
  SetObjectActive(level, true);
  levelManager = level;
  SetActive(cameraRobot, true);
  SetActive(canvasRobot, true);
  platform::RobotController* robot = SelectedRobot();
  // Moved before it is activated, so the robot does not show up first at its old place.
  if (robot && level && level->playerSpawnPoint)
    robot->transform().SetPosition(level->playerSpawnPoint->position());
  SetObjectActive(robot, true);
  if (cameraRobot) cameraRobot->target = robot ? &robot->transform() : nullptr;
  if (map) map->target = robot ? &robot->gameObject() : nullptr;
  UpdateKillPointText(level);
  SetActive(canvasMinimap, true);
  // The field starts as TO_CAR. Without this line a pause before the first transformation would
  // switch the car's canvas and leave the robot's controls on screen.
  transformTo = TransformTo::TO_ROBOT;
  transformFrom = TransformFrom::FROM_ROBOT;
  SetActive(gamePlayOverlay, true);
  SetDrawn(canvasMinimap, true);
}

// Apart from its visible purpose, the pause panel also serves as a flag: Transition looks at
// whether it is active to decide if an arriving form may fire.
void GamePlayManager::ButtonPauseClicked() {
  AdsPlugin* ads = AdsPlugin::Instance();
  if (ads) ads->hideBannerAd();
  Interstitial(MediationSettings::interOnPauseAdUnitId);
  PlaySound("BtnClick");
  DisableALLWeapon();
  SetActive(panelPause, true);
  SetActive(canvasMinimap, false);
  ActivateControlls(false);
  SetActive(gamePlayOverlay, false);
  SetDrawn(canvasMinimap, false);
}

// Undoes the steps of ButtonPauseClicked. Weapons held back by a transformation that finished
// during the pause come on here as well.
void GamePlayManager::ButtonResumeClicked() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestBannerAd();
    ads->showBannerAd();
  }
  PlaySound("BtnClick");
  EnableAllWeapons();
  world().time().timeScale = 1.0f;
  SetActive(panelPause, false);
  SetActive(canvasMinimap, true);
  SetActive(Pause, true);
  ActivateControlls(true);
  SetActive(gamePlayOverlay, true);
  SetDrawn(canvasMinimap, true);
}

// The guard matters because reports can still come in after the end; without it LevelComplete
// could run again and pay again.
void GamePlayManager::AddRewardPoints(std::int32_t amount) {
  if (levelEnded_) return;
  currentKillPoints += amount;
  // Written before the end test, so the deciding kill is still shown. With 8 points, a requirement
  // of 10 and a report of 3, the text becomes "11 / 10" and the level completes.
  UpdateKillPointText(levelManager.get());
  const LevelManager* level = SelectedLevel();
  // Without a level definition there is no requirement to meet, so the level does not complete by
  // points.
  if (level && currentKillPoints >= level->requiredKillPonts) LevelComplete();
}

void GamePlayManager::PlayerDamage(std::int32_t value) {
  if (levelEnded_) return;
  playerCurrentHealth -= static_cast<float>(value);
  // With a total of 100, a hit of 25 leaves 75 and a fill of 0.75. The total must be above 0,
  // which CheckSceneData reports on.
  if (healthBar) healthBar->SetFillAmount(playerCurrentHealth / playerTotalHealth);
  if (playerCurrentHealth <= 0.0f) LevelFailed();
}

// Does not test levelEnded_ itself; running once per level depends on the guards in
// AddRewardPoints and PlayerDamage.
void GamePlayManager::LevelComplete() {
  // Set before the other steps, so reports that come in while they run are already ignored and a
  // running transformation leaves controls and weapons off.
  levelEnded_ = true;
  Interstitial(MediationSettings::interOnGpEndAdUnitId);
  DisableALLWeapon();
  SetActive(gamePlayOverlay, false);
  SetDrawn(canvasMinimap, false);
  PlaySound("LevelComplete");
  SetActive(canvasMinimap, false);
  ActivateControlls(false);
  const LevelManager* level = SelectedLevel();
  // Without a level definition the reward is 0: the panel still opens and the coin total is
  // unchanged.
  const std::int32_t reward = level ? level->coinReward : 0;
  if (levelCompleteCoinText) levelCompleteCoinText->text = fmt::format("{}", reward);
  PlayerData::Coins(PlayerData::Coins() + reward);
  SetActive(panelPause, false);
  SetActive(panelLevelComplete, true);
  if (!stars.empty()) {
    const int r = world().random().Range(0, static_cast<int>(stars.size()) - 1);
    SetObjectActive(At(stars, r), true);
  }
}

// Shares the closing steps of LevelComplete but pays nothing and stops the world.
void GamePlayManager::LevelFailed() {
  levelEnded_ = true;
  Interstitial(MediationSettings::interOnGpEndAdUnitId);
  DisableALLWeapon();
  SetActive(gamePlayOverlay, false);
  SetDrawn(canvasMinimap, false);
  // A transformation waits on scaled time, so a running one stands still from here. After
  // LevelComplete it runs on to its end, which is why its last step tests levelEnded_.
  world().time().timeScale = 0.0f;
  SetActive(canvasMinimap, false);
  ActivateControlls(false);
  SetActive(panelPause, false);
  SetActive(panelLevelFailed, true);
}

void GamePlayManager::RewardedVideoAd() {
  PlaySound("BtnClick");
  AdsPlugin* ads = AdsPlugin::Instance();
  if (ads && ads->rewardedAvailable()) ads->showRewardedVideo();
}

// LevelComplete has already paid the reward once, so one more is added while the text shows the
// sum. With a reward of 50, the text reads 100 and the coins rise by a further 50. It relies on
// the finished level still being the selected one.
void GamePlayManager::DoubleCoinReward() {
  const LevelManager* level = SelectedLevel();
  const std::int32_t reward = level ? level->coinReward : 0;
  if (levelCompleteCoinText) levelCompleteCoinText->text = fmt::format("{}", 2 * reward);
  PlayerData::Coins(PlayerData::Coins() + reward);
}

void GamePlayManager::ButtonNextClicked() {
  world().time().timeScale = 1.0f;
  PlaySound("BtnClick");
  // Levels count from 0. With 10 levels, level 8 leads on to 9, while on level 9 the test 10 < 10
  // fails and the selection stays.
  if (currentLevel + 1 < PlayerData::totalLevels) {
    const std::int32_t unlocked = PlayerData::TotalLevelUnlocked();
    currentLevel = currentLevel + 1;
    // The choice passes to the reloaded scene through PlayerData, where the new Awake reads it, so
    // it must be stored before LoadScene.
    PlayerData::SelectedLevelID(currentLevel);
    // The unlocked value is a count: 3 means levels 0 to 2 are open. Finishing level 2 gives 3 >=
    // 3 and stores 4; replaying level 0 gives 1 >= 3, which is false, so the count does not
    // shrink.
    if (currentLevel >= unlocked) {
      platform::IPreferences& prefs = world().prefs();
      prefs.SetInt("LevelsUnlocked", currentLevel + 1);
      prefs.Save();
    }
  }
  LoadScene("GamePlay");
}

// Also reached after a failed level, where the scale is 0. The stored selection is not touched, so
// the same level comes back.
void GamePlayManager::RestartGame() {
  PlaySound("BtnClick");
  world().time().timeScale = 1.0f;
  LoadScene("GamePlay");
}

void GamePlayManager::HomeBtnClicked() {
  PlaySound("BtnClick");
  LoadScene("MainMenu");
  Interstitial(MediationSettings::interOnModeSelection);
}

// The canvas follows transformTo, not the form that is active. During a transformation the field
// already names the target, so this switches the controls of the arriving form.
void GamePlayManager::ActivateControlls(bool activate) {
  switch (transformTo) {
    case TransformTo::TO_CAR: SetActive(canvasCar, activate); break;
    case TransformTo::TO_BAT: SetActive(canvasBat, activate); break;
    case TransformTo::TO_ROBOT: SetActive(canvasRobot, activate); break;
    case TransformTo::TO_FLYING_CAR: SetActive(canvasFlyingCar, activate); break;
  }
}

// Works on the launchers the world search returns, whoever carries them, not just those of the
// player's form. SetWeaponsEnabled in GamePlayTransition.cpp is the narrower one.
void GamePlayManager::DisableALLWeapon() {
  for (platform::WeaponLauncher* launcher : world().FindObjectsOfType<platform::WeaponLauncher>())
    launcher->SetEnabled(false);
}

// Keeps no record of which launchers were on before; it enables all that the search returns.
void GamePlayManager::EnableAllWeapons() {
  for (platform::WeaponLauncher* launcher : world().FindObjectsOfType<platform::WeaponLauncher>())
    launcher->SetEnabled(true);
}

// A handler needs an entry here to be found by name. The combat reports are missing on purpose of
// their own path: they are called through the ICombatHooks interface.
const platform::HandlerTable* GamePlayManager::Handlers() const {
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(GamePlayManager, ButtonObjectiveOK),
      PLATFORM_HANDLER(GamePlayManager, ButtonPauseClicked),
      PLATFORM_HANDLER(GamePlayManager, ButtonResumeClicked),
      PLATFORM_HANDLER(GamePlayManager, ButtonNextClicked),
      PLATFORM_HANDLER(GamePlayManager, RestartGame),
      PLATFORM_HANDLER(GamePlayManager, HomeBtnClicked),
      PLATFORM_HANDLER(GamePlayManager, RewardedVideoAd),
      PLATFORM_HANDLER(GamePlayManager, AddRewardPoints),
      PLATFORM_HANDLER(GamePlayManager, PlayerDamage),
      PLATFORM_HANDLER(GamePlayManager, ButtonTransformationClicked),
      PLATFORM_HANDLER(GamePlayManager, LevelComplete),
      PLATFORM_HANDLER(GamePlayManager, LevelFailed),
      PLATFORM_HANDLER(GamePlayManager, DoubleCoinReward),
      PLATFORM_HANDLER(GamePlayManager, ActivateControlls),
      PLATFORM_HANDLER(GamePlayManager, DisableALLWeapon),
      PLATFORM_HANDLER(GamePlayManager, EnableAllWeapons),
  }};
  return &table;
}

#pragma once
// The controller of the level scene ("GamePlay"), on the scene object tagged
// "GameController" (enemies, projectiles and targets find it there and report
// through the combat hooks, see CombatReportHooks.cpp). Each handler runs its
// steps in exactly the order written below; every public handler and internal
// operation is listed by name (Handlers.h) and every field by name (Fields.h).
//
// Created: time scale 1; for every robot index i, robot i, bat i and car i are
// deactivated (flying cars are left as the scene has them: inactive); the stored
// selections and level are copied; the two transformation waits are made (reused
// by every transformation); kill points 0, health full; the robot camera is
// activated and pointed at the selected robot.
// Enabled / disabled: DoubleCoinReward is subscribed to / unsubscribed from the
// advertising service's onCompleteRewardedVideo.
// Start: the scene data is checked (each missing piece is logged as an error
// naming the field; the flow then skips what it cannot reach, never crashes);
// banner requested and shown; robot, car and bat cameras pointed at the selected
// forms; the objective text set; objective panel and UI camera activated, the
// overlay deactivated, the minimap's drawing off.
//
// ButtonObjectiveOK: "BtnClick"; objective panel off; the level's definition
// object activated (`levelManager`); robot camera and robot controls on; the
// selected robot moved to the spawn point (position only), activated, followed by
// the robot camera and the minimap; kill-point text; minimap object on;
// TO_ROBOT / FROM_ROBOT; overlay on, minimap drawing on.
// ButtonPauseClicked: banner hidden; interstitial on pause; "BtnClick"; weapons
// off; pause panel on; minimap object off; controls off; overlay off, minimap
// drawing off. The time scale is left as it is.
// ButtonResumeClicked: banner requested and shown; "BtnClick"; weapons on; time
// scale 1; pause panel off; minimap object on; pause button on; controls on;
// overlay on, minimap drawing on.
// AddRewardPoints(n): kill points += n; kill-point text "<points> / <target>";
// at or above the selected level's target: LevelComplete.
// PlayerDamage(v): health -= v; health bar fill := health / total; at or below
// 0: LevelFailed.
// Once the level has completed or failed, further kill-point and damage reports
// change nothing (the end steps and the reward run once per level).
// LevelComplete: interstitial on game end; weapons off; overlay off, minimap
// drawing off; "LevelComplete"; minimap object off; controls off; coin text :=
// reward; coins += reward (saved); pause panel off; complete panel on; one star
// in [0, count - 1) activated. Time keeps running; nothing is unlocked here.
// LevelFailed: interstitial on game end; weapons off; overlay off, minimap
// drawing off; time scale 0; minimap object off; controls off; pause panel off;
// failed panel on.
// The world runs on behind the pause panel, so a level can end while it is up;
// the end panel then takes its place (its Resume would bring controls and time
// back into a level that is over).
// RewardedVideoAd: "BtnClick"; a rewarded video if one is available.
// DoubleCoinReward: coin text := 2 × reward; coins += reward.
// ButtonNextClicked: time scale 1; "BtnClick"; below the last level: the next
// level is selected and, when it was not unlocked, "LevelsUnlocked" := level + 1
// (written and saved directly); then "GamePlay" is loaded. On the last level the
// same level is loaded again.
// RestartGame: "BtnClick"; time scale 1; "GamePlay" loaded.
// HomeBtnClicked: "BtnClick"; "MainMenu" loaded; interstitial on mode selection.
// The time scale is left to the main menu.
//
// Transformation (GamePlayTransition.cpp): ButtonTransformationClicked(text)
// starts Transition(target) for "TO_CAR", "TO_BAT", "TO_ROBOT" or
// "TO_FLYING_CAR"; other texts change nothing. The sequence, on scaled time:
// step 1 (at once): weapons off; the active form (GetActiveCharacter) loses its
// controls, its pose is saved, its effect started, its renderers collected (a
// bat's hidden at once); with a form active, wait 0.5 s and step 2: its camera
// (every form's, the flying car's included) and the form go; step 3: the target
// form is placed at the saved pose (a flying car 5 units higher); wait
// `transformWait`; step 4: the target's camera and the minimap follow it, camera
// and form on (its weapons off); wait `transformWait`; step 5: the target's
// controls on (unless the level is over: the end steps switched them off for
// good), the effect stopped, and its weapons on unless the pause panel is up or
// the level is over (a form that comes back fires again; only its own launchers
// are switched, wherever they sit in its tree). Without an active form step 1 goes straight on to step 3 with the
// last saved pose. A request while a transformation runs stops it and starts
// anew from where it stopped (the latest request wins), so at most one form ends
// up active.
//
// Ads, sounds and scene switches go through AdsPlugin::Instance(),
// AudioManager::instance and AsyncLoading::_instance; an absent service is
// skipped.

#include <cstdint>
#include <string>
#include <vector>

#include "levelplay/LevelManager.h"
#include "levelplay/TransformTo.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Handlers.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/kit/CarChaseCamera.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CombatHooks.h"
#include "platform/kit/FlightCamera.h"
#include "platform/kit/FlightController.h"
#include "platform/kit/Minimap.h"
#include "platform/kit/RobotChaseCamera.h"
#include "platform/kit/RobotController.h"
#include "platform/kit/StarEffect.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/Canvas.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SkinnedMeshRenderer.h"
#include "platform/presentation/UI.h"
#include "platform/time/Sequence.h"

class GamePlayManager : public platform::Behaviour<GamePlayManager>,
                        public platform::ICombatHooks,
                        public platform::Inspectable {
 public:
  GamePlayManager() = default;
  // A copy takes the scene configuration, not the run-time state.
  GamePlayManager(const GamePlayManager& o);

  // --- configured per scene ---------------------------------------------------
  std::vector<platform::Ref<LevelManager>> levelmanager;
  platform::Ref<platform::GameObject> panelLevelComplete;
  platform::Ref<platform::GameObject> panelLevelFailed;
  platform::Ref<platform::GameObject> panelPause;
  platform::Ref<platform::GameObject> ObjectivePanel;
  std::vector<platform::Ref<platform::RobotController>> controllerRobots;
  std::vector<platform::Ref<platform::CarController>> controllerCars;
  std::vector<platform::Ref<platform::FlightController>> controllerBats;
  std::vector<platform::Ref<platform::FlightController>> controllerFlyingCars;
  platform::Ref<platform::Minimap> map;
  std::vector<platform::Ref<platform::StarEffect>> stars;
  platform::Ref<platform::RobotChaseCamera> cameraRobot;
  platform::Ref<platform::CarChaseCamera> cameraCar;
  platform::Ref<platform::FlightCamera> cameraBat;
  platform::Ref<platform::FlightCamera> cameraFlyingCar;
  platform::Ref<platform::Camera> UICamera;
  platform::Ref<platform::Canvas> canvasCar;
  platform::Ref<platform::Canvas> canvasRobot;
  platform::Ref<platform::Canvas> canvasBat;
  platform::Ref<platform::Canvas> canvasTransition;
  platform::Ref<platform::Canvas> canvasMinimap;
  platform::Ref<platform::Canvas> canvasFlyingCar;
  platform::Ref<platform::GameObject> gamePlayOverlay;
  platform::Ref<platform::Text> objectiveText;
  platform::Ref<platform::Text> rewardPointsText;
  platform::Ref<platform::Text> killPointText;
  platform::Ref<platform::Text> levelCompleteCoinText;
  float transformWait = 0.2f;
  float playerTotalHealth = 100.0f;
  platform::Ref<platform::Image> healthBar;
  platform::Ref<platform::Image> Pause;

  // --- run-time state ---------------------------------------------------------
  float playerCurrentHealth = 0.0f;
  platform::WaitForSeconds wait{0.2f};
  platform::WaitForSeconds halfSecondWait{0.5f};
  std::int32_t currentKillPoints = 0;
  std::int32_t selectedCarID = 0;
  std::int32_t selectedRobotID = 0;
  std::int32_t selectedBatID = 0;
  std::int32_t currentLevel = 0;
  TransformTo transformTo = TransformTo::TO_CAR;
  TransformFrom transformFrom = TransformFrom::FROM_CAR;
  platform::Ref<LevelManager> levelManager;
  platform::Vector3 characterCurrentPosition;
  platform::Quaternion characterCurrentRotation;
  platform::Ref<platform::ParticleSystem> particles;
  std::vector<platform::Ref<platform::MeshRenderer>> renderers;
  std::vector<platform::Ref<platform::SkinnedMeshRenderer>> skinRenderers;
  std::string currentActiveCharacter;

  // --- handlers ---------------------------------------------------------------
  void ButtonObjectiveOK();
  void ButtonPauseClicked();
  void ButtonResumeClicked();
  void ButtonNextClicked();
  void RestartGame();
  void HomeBtnClicked();
  void RewardedVideoAd();
  void AddRewardPoints(std::int32_t amount);
  void PlayerDamage(std::int32_t value);
  void ButtonTransformationClicked(std::string transformation);

  void LevelComplete();
  void LevelFailed();
  void DoubleCoinReward();
  void ActivateControlls(bool activate);
  void DisableALLWeapon();
  void EnableAllWeapons();

  platform::Sequence Transition(TransformTo transformation);
  std::string GetActiveCharacter() const;

  // Whether the level has completed or failed.
  bool levelEnded() const { return levelEnded_; }
  // Logs one error per missing piece of scene data; true when nothing is missing.
  bool CheckSceneData();

  // --- combat reports (CombatReportHooks.cpp) ---------------------------------
  void OnAgentKilled(platform::EnemyAI& agent) override;
  void OnAgentAttackHit(platform::EnemyAI& agent) override;
  void OnTargetDestroyed(platform::DestructibleTarget& target) override;
  void OnProjectileHit(platform::Projectile& projectile, platform::GameObject& hit) override;
  void OnExplosionHit(platform::Projectile& projectile, platform::Collider& collider) override;

  const platform::HandlerTable* Handlers() const override;
  const platform::FieldTable* Fields() const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  LevelManager* LevelAt(std::int32_t index) const;
  LevelManager* SelectedLevel() const;
  platform::RobotController* SelectedRobot() const;
  platform::CarController* SelectedCar() const;
  platform::FlightController* SelectedBat() const;
  platform::FlightController* SelectedFlyingCar() const;
  void UpdateKillPointText(const LevelManager* level);
  void Interstitial(const std::string& unit);
  void PlaySound(const char* name);
  void LoadScene(const char* name);

  platform::SequenceHandle transition_;
  bool levelEnded_ = false;
};

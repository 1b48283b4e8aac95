#pragma once
// The level scene "GamePlay" (build index 2):
//   "GameController" (tagged "GameController")  GamePlayManager, configured from content
//   "Analytics"      GameAnalytics: level started (objective OK), completed and failed
//                    (their panels shown), rewarded video watched
//   "Forms"          per character id i: "Robot<i>", "Car<i>", "Bat<i>", "FlyingCar<i>"
//                    (tagged "Player", the flying cars inactive): controller, box
//                    collider, the weapon package's PlayerHealth, a WeaponController
//                    with "Gun" (weapon 0) and "Rockets" (weapon 1), one FlyPlayerShooter
//                    per weapon held by the input buttons "Fire1" (gun) and "Fire2"
//                    (rockets), so both can fire at once,
//                    a "Body" renderer and a "TransformEffect" particle effect
//   "Cameras"        the robot, car, bat and flying-car cameras and the UI camera
//   "MinimapView"    the minimap
//   "UI"             control layers "RobotControls", "CarControls", "BatControls",
//                    "FlyingCarControls" (transformation buttons to the other three
//                    forms), "Minimap", "Transition", the in-play "Overlay" (kill
//                    points, health bar, pause button), "ObjectivePanel" (OK),
//                    "PausePanel" (resume, restart, home), "LevelCompletePanel" (coins,
//                    three stars, next, restart, home, double reward) and
//                    "LevelFailedPanel" (restart, home)
//   "Levels"         "Level1".."Level10" (LevelManager, inactive): "SpawnPoint",
//                    "Navigation", the placed enemies ("Enemy<n>", tagged "Enemy")
//                    and targets ("Target<n>", tagged "Enemy"), and for a level with
//                    waves "Waves": the wave site of its file (WaveSiteScene.h) with
//                    LevelWaves playing its schedule
//
// The characters' stats set their weapons: reload the gun's rate, power the
// rockets' rate, damage the rockets' blast radius, range how far shots fly.
// Enemies of a level's waves hunt the player across the arena (a sight range that
// covers it); placed enemies notice the player within their kind's sight range.

#include <array>
#include <vector>

#include "game/GameContent.h"
#include "game/SceneParts.h"
#include "platform/core/World.h"

namespace robo::game {

// Templates the level scene instantiates, made once per world (templates outlive scenes).
struct GamePlayAssets {
  // Per level: one enemy template per template of the level's wave file.
  std::vector<std::vector<platform::Ref<platform::GameObject>>> waveTemplates;
  // Per kind (0 robot, 1 car, 2 bat) and character id: {gun shot, rocket}.
  std::array<std::vector<std::array<platform::Ref<platform::GameObject>, 2>>, 3> shots;
};

GamePlayAssets MakeGamePlayAssets(platform::World& world, const GameContent& content);
void BuildGamePlayScene(platform::World& world, const GameContent& content, const GamePlayAssets& assets);
void CheckGamePlayScene(const platform::World& world, parts::SceneCheck& check);

// The shot template settings that follow from a character's stats.
struct WeaponTuning {
  float gunInterval, gunSpeed, gunLifetime;
  float rocketInterval, rocketSpeed, rocketLifetime, rocketDamageRadius;
};
WeaponTuning TuningFor(const CharacterContent& character);

}  // namespace robo::game

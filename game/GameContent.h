#pragma once
// Everything content/ holds, validated: the ten levels, the nine characters, the
// enemy kinds, the sound table, the daily prizes as the panel shows them, the
// settings (ad ids, store addresses), the player's health and the transform wait.
// A GameContent that LoadGameContent returned satisfies every rule below, so the
// scenes can be built from it without further checks.
//
// Sizes: exactly PlayerData's catalogue sizes (10 levels, 3 robots, 3 cars, 3 bats);
// 7 daily prizes (days 1 to 7); the sounds "BtnClick", "LevelComplete" and "BG".
// Character and mode names name scene objects, so they hold no "/".

#include <optional>
#include <string>
#include <vector>

#include "ads/AdSettings.h"
#include "game/WaveSiteFile.h"
#include "platform/core/Math.h"

namespace robo::game {

inline constexpr int kLevelCount = 10;
inline constexpr int kCharactersPerKind = 3;
inline constexpr int kDailyPrizeCount = 7;

// Tuning of one kind of enemy agent. Wherever enemies appear (placed in a level or
// spawned by a level's waves) they are instances of a kind.
struct EnemyKind {
  std::string name;
  int health = 100;             // hit points; a direct hit takes 5, an explosion 50
  float speed = 3.5f;           // metres per second
  float sightRange = 25.0f;     // starts chasing the player inside this distance
  float attackRange = 2.5f;     // attacks inside this distance
  float attackInterval = 1.5f;  // seconds between attack hits (each costs the player 20)
};

struct EnemyPlacement {
  int kind = 0;  // index into GameContent::enemyKinds
  platform::Vector3 position;
};

// A destructible target: its hit points, and the kill points it reports when destroyed.
struct TargetPlacement {
  platform::Vector3 position;
  int hitPoints = 100;
  int rewardPoints = 500;
};

struct LevelContent {
  std::string objective;
  platform::Vector3 spawnPoint;
  int killTarget = 500;   // the level's requiredKillPonts
  int coinReward = 50;
  std::vector<EnemyPlacement> enemies;
  std::vector<TargetPlacement> targets;
  // A wave-site description (WaveSiteFile.h) whose sites spawn enemy agents once the
  // level starts; its schedule gives the start times, counted from the objective's OK.
  std::string wavesFile;  // as written in game.json, relative to the content folder; empty: none
  std::optional<WaveSiteData> waves;
  std::vector<int> waveTemplateKinds;  // per template of `waves`: index into enemyKinds (same name)
};

// One entry of a character-selection panel (CharacterStats).
struct CharacterContent {
  std::string characterName;
  float power = 0.0f;   // 0..1
  float range = 0.0f;   // 0..1
  float reload = 0.0f;  // 0..1
  float damage = 0.0f;  // 0..1
  int Price = 0;        // coins; id 0 of each kind costs 0
};

struct SoundContent {
  std::string name;
  std::string clip;     // clip name
  float lengthSeconds = 1.0f;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
};

// What the daily-rewards panel shows for a day. What the player receives is fixed
// by the grant (GrantDailyPrize), not by this list.
struct DailyPrizeContent {
  int amount = 0;       // shown as "You got {amount} {unit}!"; below 1: "You got {unit}!"
  std::string unit;
  std::string image;
};

struct GameSettings {
  AdSettings ads;
  std::string developerPageUrl;  // main menu: more games
  std::string gamePageUrl;       // main menu: rate us
};

struct GameContent {
  std::vector<LevelContent> levels;
  std::vector<CharacterContent> robots, cars, bats;
  std::vector<EnemyKind> enemyKinds;
  std::vector<SoundContent> sounds;
  std::vector<DailyPrizeContent> dailyPrizes;
  std::vector<std::string> modes;  // mode buttons; index = mode id, only 0 leads on
  GameSettings settings;
  float playerHealth = 100.0f;   // GamePlayManager.playerTotalHealth
  float transformWait = 0.2f;    // GamePlayManager.transformWait, seconds
};

}  // namespace robo::game

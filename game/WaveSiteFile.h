#pragma once
// The wave-site description file: a JSON document describing one or more spawn
// sites, the unit templates they spawn, the walkable ground, when the waves are
// started and how long to simulate. ParseWaveSite checks everything before any
// scene object is made; every problem is reported as
//   "<file>: <path>: <message>"
// where <path> is the field's place in the document (sites[0].spawner.waves[1]
// .enemies[0].amount), or, for malformed JSON, "<file>:<line>:<column>: ...".
// A document that yields errors yields no description. A key written twice in
// one object is an error (the JSON reader would keep only the last), and so is a
// number that passes a bound as a double but not as the game's 32-bit float
// (1e-308 for a value that must be above 0). At most 50 problems are listed,
// then one line counts the rest; names from the document are cut short in
// messages, and the known template names are listed once.
//
// A valid description is also checked for likely mistakes, reported as
// warnings in the same form: a schedule wave index that a per-wave site lacks,
// a spawn rate above one group per frame, end points (and start entries) off
// the navigation grid, on blocked ground or walled in.
//
// The reference for designers is docs/wave-site-format.md; this summary follows it.
//
// Top level:
//   seed          whole number >= 0, default 1
//   seconds       simulated time, (0, 3600]
//   frameSeconds  length of one frame, [0.001, 1], default 0.05
//   templates     [ {name, size [x,y,z] (default [1,2,1]), speed (default 3.5)} ], 1 to 32
//   sites         [ site ], 1 to 16
//   navigation    optional {origin [x,y,z], cellSize, width, depth, blocked [{from, to}]};
//                 without it a grid of 1 m cells covers every start area and end point
//   schedule      [ {at seconds >= 0, wave (-1: the next deployment, default -1)} ], 1 to 1000
//   description   optional text
// A site:
//   name          default "Site N"; no "/" (it names a scene object)
//   startArea     {kind "Transform" | "Box" | "Sphere", picker "InOrder" | "RandomGuaranteed" |
//                  "Random" | "ReverseOrder" (default "InOrder"), setOneAxisToMinimum (Box, default
//                  true), entries: Transform {position}; Box {position, size, minDistanceFromCenter};
//                  Sphere {position, radius, minDistanceFromCenter}}
//   spawner       {kind "PerWaveCustom" | "PerWaveRandomPool" | "TimedSpawner", spawnRate (groups per
//                  second, (0, 100]), then by kind:
//                  PerWaveCustom: picker "InOrder" | "RandomGuaranteed" | "ReverseOrder",
//                    waves [{deployments (default 1), enemies [{template, amount, groupSize (default 1)}]}],
//                    minTimeForNextDeployment, maxTimeForNextDeployment, autoDeploy
//                  PerWaveRandomPool: waves [{poolSize, deployments, enemies [{template, groupSize}]}],
//                    the same delays and autoDeploy
//                  TimedSpawner: maxTime (0: endless), enemies [{template, groupSize, weight}]}
//   endPoints     optional {points [{position, enemies [template names]}], noEndPointEnemies
//                  [template names], colliderSize [x,y,z] (default [1,2,1]), removeOnArrival
//                  (default true: units reaching an end point are removed)}
//   formation     "Square" (default)
//   description   optional text
// Unknown fields are errors (they are usually misspelt ones).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "waves/Formations/FormationEnum.h"
#include "waves/SpawnerPickers/SpawnerPickerEnum.h"
#include "waves/Spawners/SpawnerEnum.h"
#include "waves/StartPointPickers/StartPointPickerEnum.h"
#include "waves/StartPoints/StartPointEnum.h"

namespace robo::game {

using StartPointType = Skirmora::StartPoints::StartPointEnum::StartPointType;
using StartPointPickerType = Skirmora::StartPoints::StartPointPickers::StartPointPickerEnum::StartPointPickerType;
using SpawnerType = Skirmora::Spawners::SpawnerEnum::SpawnerType;
using SpawnerPickerType = Skirmora::Spawners::SpawnerPickers::SpawnerPickerEnum::SpawnerPickerType;
using FormationType = Skirmora::Formations::FormationEnum::FormationType;

// Limits that keep a preview small enough to run in moments.
inline constexpr int kMaxUnitsPerEntry = 100000;
inline constexpr int kMaxUnitsPlaced = 200000;

struct UnitTemplateData {
  std::string name;
  platform::Vector3 size{1, 2, 1};
  float speed = 3.5f;
};

struct StartEntryData {
  platform::Vector3 position;
  platform::Vector3 size;                   // Box
  platform::Vector3 minDistanceFromCenter;  // Box
  float radius = 0.0f;                      // Sphere
  float minRadius = 0.0f;                   // Sphere
};

struct StartAreaData {
  StartPointType kind = StartPointType::Transform;
  StartPointPickerType picker = StartPointPickerType::InOrder;
  bool setOneAxisToMinimum = true;
  std::vector<StartEntryData> entries;
};

struct EnemyEntryData {
  int templateIndex = 0;
  int amount = 1;     // PerWaveCustom
  int groupSize = 1;
  int weight = 1;     // TimedSpawner
};

struct WaveData {
  std::vector<EnemyEntryData> enemies;
  int deployments = 1;
  int poolSize = 1;  // PerWaveRandomPool
};

struct SpawnerData {
  SpawnerType kind = SpawnerType::PerWaveCustom;
  SpawnerPickerType picker = SpawnerPickerType::InOrder;
  float spawnRate = 1.0f;
  float minTimeForNextDeployment = 0.0f;
  float maxTimeForNextDeployment = 0.0f;
  bool autoDeploy = true;
  float maxTime = 0.0f;                // TimedSpawner
  std::vector<WaveData> waves;         // per-wave spawners
  std::vector<EnemyEntryData> enemies; // TimedSpawner
};

struct EndPointData {
  platform::Vector3 position;
  std::vector<int> templates;  // empty: every template
};

struct EndPointsData {
  bool enabled = false;
  std::vector<EndPointData> points;
  std::vector<int> noEndPointEnemies;
  platform::Vector3 colliderSize{1, 2, 1};
  bool removeOnArrival = true;
};

struct SiteData {
  std::string name;
  StartAreaData startArea;
  SpawnerData spawner;
  EndPointsData endPoints;
  FormationType formation = FormationType::Square;
};

struct NavigationData {
  platform::Vector3 origin;
  float cellSize = 1.0f;
  int width = 0;
  int depth = 0;
  std::vector<std::pair<platform::Vector3, platform::Vector3>> blocked;
};

struct ScheduleEntry {
  float at = 0.0f;
  int wave = -1;
};

struct WaveSiteData {
  std::uint64_t seed = 1;
  float seconds = 0.0f;
  float frameSeconds = 0.05f;
  std::vector<UnitTemplateData> templates;
  std::vector<SiteData> sites;
  NavigationData navigation;  // filled in when the file gives none
  std::vector<ScheduleEntry> schedule;  // in file order
};

struct WaveSiteLoad {
  std::optional<WaveSiteData> data;
  std::vector<std::string> errors;
  // What the file allows but is almost certainly a mistake, in the same form as
  // the errors; only a valid description is checked for them.
  std::vector<std::string> warnings;
};

// `fileName` is used in the messages only.
WaveSiteLoad ParseWaveSite(std::string_view text, std::string_view fileName);
// Reads the file (a regular file of at most 4 MiB) and parses it.
WaveSiteLoad LoadWaveSiteFile(const std::filesystem::path& path);

std::string_view ToString(StartPointType kind);
std::string_view ToString(SpawnerType kind);

}  // namespace robo::game

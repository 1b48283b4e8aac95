#pragma once
// Runs a wave-site description headless on virtual time and reports what the
// designer needs: the statistics display's three labels, a summary per wave (per
// run for the timed spawner), the manager's state, the game's log lines, and the
// debug drawing of the site with every unit's spawn position.
//
// The run: a world seeded with the file's seed (or the override), the scene built
// (WaveSiteScene.h), one frame of no time so every component has started, then
// frames of frameSeconds until `seconds` of scaled time have passed. Schedule
// entries fire between frames, in time order (file order among equal times),
// once the scaled time has reached them: WaveManager::StartAllConfigWaves(wave).
// Entries past the end are reported as not reached. A run that places more than
// kMaxUnitsPlaced units stops there with an error.
//
// Same description and seed give the same report, byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/WaveSiteFile.h"
#include "platform/debug/DebugDraw.h"
#include "platform/core/Log.h"

namespace robo::game {

struct PreviewOptions {
  std::optional<float> seconds;
  std::optional<std::uint64_t> seed;
};

// One wave of a per-wave spawner, or one run of the timed spawner.
struct WaveSummary {
  int number = 0;          // 1-based
  int planned = -1;        // units the wave holds (-1: not fixed, timed runs)
  int placed = 0;
  int groups = 0;
  float firstAt = -1.0f;   // scaled seconds of the first and last unit placed; -1: none
  float lastAt = -1.0f;
  float completedAt = -1.0f;  // when the wave completed (a timed run ended); -1: not yet
};

struct SiteSummary {
  std::string name;
  SpawnerType kind = SpawnerType::PerWaveCustom;
  int waveCount = 0;  // waves configured (0 for the timed spawner)
  bool inRun = false; // still in a run when the simulation ended
  std::vector<WaveSummary> waves;
};

struct SpawnMark {
  std::size_t site = 0;
  int wave = 0;  // 0-based wave, or run for the timed spawner
  platform::Vector3 position;
  float radius = 0.5f;
};

struct ScheduleOutcome {
  ScheduleEntry entry;
  bool reached = false;
};

struct PreviewReport {
  std::uint64_t seed = 0;
  float seconds = 0.0f;
  float frameSeconds = 0.0f;
  std::string totalLabel, deployedLabel, aliveLabel;
  std::vector<SiteSummary> sites;
  bool managerStarted = false;
  int managerFinishedCount = 0;
  bool managerFinished = false;
  int sitesInManager = 0;
  std::vector<ScheduleOutcome> schedule;
  std::vector<platform::LogEntry> log;
  std::vector<float> logTimes;  // scaled seconds of each log line
  std::vector<SpawnMark> spawns;
  std::vector<platform::DebugShape> drawing;  // the site's gizmos, then the spawn marks
  std::string error;  // set when the run had to stop
};

PreviewReport RunWaveSitePreview(const WaveSiteData& data, const PreviewOptions& options = {});

// The report's drawing as an SVG picture seen from above.
std::string PreviewSvg(const PreviewReport& report, const std::string& title);

}  // namespace robo::game

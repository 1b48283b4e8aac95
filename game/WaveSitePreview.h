#pragma once
// Runs a wave-site description headless on virtual time and reports what the
// designer needs: the statistics display's three labels, per site and wave (per
// run for the timed spawner) what was placed and what became of it, the
// manager's state, the game's log lines, notes that explain numbers which look
// wrong but are not, and the top-view picture of the site with every unit.
//
// The run: a world seeded with the file's seed (or the override), the scene built
// (WaveSiteScene.h), one frame of no time so every component has started, then
// frames of frameSeconds until `seconds` of scaled time have passed. Schedule
// entries fire between frames, in time order (file order among equal times),
// once the scaled time has reached them: WaveManager::StartAllConfigWaves(wave).
// Entries past the end are reported as not reached.
//
// Bounds, each stopping the run with an error that says where it stopped:
//   kMaxUnitsPlaced     units placed in the whole run
//   kMaxWorkUnitFrames  the work: the sum over frames of the units alive in that
//                       frame (frames x live units), which bounds the run's time
//
// What became of each unit, decided when it leaves the scene:
//   reached             removed while touching the end point it was sent to
//   unreachable         removed at once when placed: none of its template's end
//                       points could be reached from where it stood
//   destroyed           removed any other way (for example by touching another
//                       end point's volume on its way)
//   alive               still in the scene when the run ends
//
// Same description and seed give the same report, byte for byte.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/WaveSiteFile.h"
#include "platform/core/Log.h"
#include "platform/debug/DebugDraw.h"

namespace robo::game {

inline constexpr long long kMaxWorkUnitFrames = 20'000'000;
// Units of one site's wave drawn with their paths; the others are counted only.
inline constexpr int kMaxDrawnUnitsPerWave = 500;

struct PreviewOptions {
  std::optional<float> seconds;
  std::optional<std::uint64_t> seed;
  // Called after every frame with the scaled time and the units alive; for a
  // front end's progress line. Must not touch the run.
  std::function<void(float seconds, int alive)> progress;
};

// One wave of a per-wave spawner, or one run of the timed spawner.
struct WaveSummary {
  int number = 0;          // 1-based
  int planned = -1;        // units the wave holds (-1: not fixed, timed runs)
  int placed = 0;
  int groups = 0;
  int reached = 0;         // removed at the end point they were sent to
  int unreachable = 0;     // removed when placed: no end point could be reached
  int destroyed = 0;       // removed any other way
  int aliveAtEndPoint = 0; // of the alive, those standing at the end point they were sent to
  float firstAt = -1.0f;   // scaled seconds of the first and last unit placed; -1: none
  float lastAt = -1.0f;
  float completedAt = -1.0f;  // when the wave completed (a timed run ended); -1: not yet

  int alive() const { return placed - reached - unreachable - destroyed; }
};

struct SiteSummary {
  std::string name;
  SpawnerType kind = SpawnerType::PerWaveCustom;
  int waveCount = 0;      // waves configured (0 for the timed spawner)
  bool inRun = false;     // still in a run when the simulation ended
  bool endPoints = false; // the site sends its units to end points
  int announcedTotal = 0; // what it announced on "Total Enemies" when the scene started
  std::vector<WaveSummary> waves;
};

enum class UnitOutcome { Alive, Reached, Unreachable, Destroyed };

std::string_view ToString(UnitOutcome outcome);

// One unit placed during the run.
struct SpawnMark {
  std::size_t site = 0;
  int wave = 0;  // 0-based wave, or run for the timed spawner
  platform::Vector3 position;  // where it was placed
  float radius = 0.5f;
  UnitOutcome outcome = UnitOutcome::Alive;
  platform::Vector3 finalPosition;  // where it was removed, or stood when the run ended
  float endedAt = -1.0f;            // when it was removed; -1: alive at the end
  bool hasDestination = false;
  platform::Vector3 destination;
  std::vector<platform::Vector3> path;  // its path's corners (kept for the drawn units only)
  bool drawn = false;                   // one of the first kMaxDrawnUnitsPerWave of its site's wave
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
  // Explanations of numbers that differ for a reason ("Total Enemies" against
  // what was deployed, placed against planned, units left out of the picture).
  std::vector<std::string> notes;
  long long work = 0;  // frames x live units used
  int aboveOrBelowEndPoints = 0;  // alive units at their end point but out of its volume's height
  // The site as drawn from above (start areas, end points with labels, the
  // ground), owners in the designer's words; the units are added by PreviewDrawing.
  std::vector<platform::DebugShape> siteDrawing;
  std::vector<platform::DebugShape> drawing;  // PreviewDrawing(report) of every wave
  std::string error;  // set when the run had to stop
};

PreviewReport RunWaveSitePreview(const WaveSiteData& data, const PreviewOptions& options = {});

// The site and its units: each drawn unit's spawn position, its path to its end
// point and where it ended. `wave` (0-based) keeps only that wave of every site
// (that run of the timed ones); -1 overlays every wave.
std::vector<platform::DebugShape> PreviewDrawing(const PreviewReport& report, int wave = -1);

// The drawing as an SVG picture seen from above, with a legend of the owners.
std::string PreviewSvg(const PreviewReport& report, const std::string& title, int wave = -1);

// The number of waves (runs) that placed or planned anything, across sites: the
// pictures --per-wave writes.
int PreviewWaveCount(const PreviewReport& report);

}  // namespace robo::game

/*
 * Simulates a parsed wave-site description in a world of its own and turns what happened into a
 * report with tallies, log, notes and drawings. RunWaveSitePreview builds the scene, hooks each
 * spawner's placement callback, then steps frame by frame while starting the scheduled waves.
 * Every placed unit gets a SpawnMark in the report and a watch component that tells the shared
 * UnitBook when the unit leaves, which settles its outcome. Marks, unit references and half sizes
 * share one index, and site data, summaries and spawners share another. The drawing and SVG
 * functions need just the finished report, so they can be called after the world is gone.
 */
#include "game/WaveSitePreview.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "game/WaveSiteScene.h"
#include "platform/core/World.h"
#include "platform/physics/Navigation.h"
#include "platform/physics/Physics.h"
#include "waves/EndPoints/SetAgentDestination.h"
#include "waves/Spawners/PerWaveCustom.h"
#include "waves/Spawners/PerWaveRandomPool.h"
#include "waves/Spawners/TimedSpawner.h"

namespace robo::game {

using platform::Color;
using platform::DebugShape;
using platform::Micros;
using platform::SecondsToMicros;
using platform::ShapeKind;
using platform::Vector3;

std::string_view ToString(UnitOutcome outcome) {
  switch (outcome) {
    case UnitOutcome::Alive: return "alive";
    case UnitOutcome::Reached: return "reached its end point";
    case UnitOutcome::Unreachable: return "removed: no reachable end point";
    case UnitOutcome::Destroyed: return "removed on the way";
  }
  return "?";
}

namespace {

// Keeps every log line with the scaled time it was written at.
class TimedLogSink final : public platform::ILogSink {
 public:
  TimedLogSink(const platform::World& world, PreviewReport& report) : world_(world), report_(report) {}
  void Write(const platform::LogEntry& entry) override {
    // The two lists grow together, so logTimes[i] is the time of log[i].
    report_.log.push_back(entry);
    report_.logTimes.push_back(world_.time().time());
  }

 private:
  const platform::World& world_;
  PreviewReport& report_;
};

// What the run knows of every unit, filled as units are placed and leave.
struct UnitBook {
  PreviewReport* report = nullptr;
  const WaveSiteData* data = nullptr;
  const platform::World* world = nullptr;
  bool open = true;  // closed before the world goes, so its final teardown is not counted
  // Goes up once for each unit that leaves; placed units minus this number is the live count used
  // for the work budget.
  int ended = 0;
  std::vector<platform::Vector3> halfSizes;  // per unit: half its footprint (x, z)

  // Every end point volume that removes units: position and half size.
  std::vector<std::pair<Vector3, Vector3>> volumes;

  // Compares footprints on x and z and ignores height. With half sizes 0.5 and 0.5, the two still
  // overlap when their centres are 1.05 apart on an axis, because of the slack.
  static bool Overlaps(Vector3 p, Vector3 half, Vector3 box, Vector3 boxHalf) {
    const float slack = 0.05f;
    return std::fabs(p.x - box.x) <= half.x + boxHalf.x + slack && std::fabs(p.z - box.z) <= half.z + boxHalf.z + slack;
  }
  // Whether a unit at `p` stands at `destination`, in the ground plane: on the
  // volume of an end point there (of any site), or on the spot itself.
  bool AtDestination(Vector3 p, Vector3 half, Vector3 destination) const {
    // A zero-sized box stands for the spot itself: the unit is there when the spot lies within its
    // footprint plus the slack.
    if (Overlaps(p, half, destination, Vector3::zero())) return true;
    // Volumes carry no site or end point index, so the one belonging to a destination is found by
    // its position, to within 1 cm on x and z.
    for (const auto& [at, boxHalf] : volumes)
      if (std::fabs(at.x - destination.x) < 0.01f && std::fabs(at.z - destination.z) < 0.01f &&
          Overlaps(p, half, at, boxHalf))
        return true;
    return false;
  }

  void Ended(std::size_t index, Vector3 position);
};

// Takes a zero-based wave, which must not be negative, and adds summaries up to it, numbered from
// 1. Per-wave sites have theirs from Summarise; timed sites gain one per run here. A later call
// that lengthens the same site's list invalidates the returned reference.
WaveSummary& WaveAt(SiteSummary& site, int wave) {
  while (static_cast<int>(site.waves.size()) <= wave) {
    WaveSummary w;
    w.number = static_cast<int>(site.waves.size()) + 1;
    site.waves.push_back(w);
  }
  return site.waves[static_cast<std::size_t>(wave)];
}

// Settles a unit's outcome from where it stood when it left. The index must be its place in
// report->spawns and halfSizes.
void UnitBook::Ended(std::size_t index, Vector3 position) {
  if (!open) return;
  SpawnMark& mark = report->spawns[index];
  // A negative endedAt means the unit is still in the scene; zero is a real time. Without this
  // check a second call would count the unit twice.
  if (mark.endedAt >= 0) return;
  mark.endedAt = world->time().time();
  mark.finalPosition = position;
  WaveSummary& wave = WaveAt(report->sites[mark.site], mark.wave);
  // This outcome was already set when the unit was placed, so it is tested before the position: a
  // unit with no path must not be judged by where it stood.
  if (mark.outcome == UnitOutcome::Unreachable) {
    ++wave.unreachable;
  } else if (mark.hasDestination && AtDestination(position, halfSizes[index], mark.destination)) {
    mark.outcome = UnitOutcome::Reached;
    ++wave.reached;
  } else {
    mark.outcome = UnitOutcome::Destroyed;
    ++wave.destroyed;
  }
  ++ended;
}

// Added to every placed unit: tells the book when the unit leaves the scene
// (removed, or only deactivated).
class PreviewUnitWatch final : public platform::Behaviour<PreviewUnitWatch> {
 public:
  UnitBook* book = nullptr;
  std::size_t index = 0;

 protected:
  void OnDisable() override {
    // The position is read now, while the unit still has its transform, and the link is then
    // dropped so that a unit disabled again later reports nothing more.
    if (book) book->Ended(index, transform().position());
    book = nullptr;
  }
};

// Wave colours, distinct on the picture's grey ground; each site starts further along the list.
Color WaveColor(int wave) {
  // Eight colours, reused in turn: index 8 gets the first one again. The index must not be
  // negative, as the cast would make it a huge number.
  static const Color palette[] = {{0.12f, 0.47f, 0.71f, 1}, {1.0f, 0.50f, 0.05f, 1}, {0.17f, 0.63f, 0.17f, 1},
                                  {0.58f, 0.40f, 0.74f, 1}, {0.09f, 0.75f, 0.81f, 1}, {0.55f, 0.34f, 0.29f, 1},
                                  {0.89f, 0.47f, 0.76f, 1}, {0.74f, 0.74f, 0.13f, 1}};
  return palette[static_cast<std::size_t>(wave) % (sizeof palette / sizeof palette[0])];
}

// Takes a zero-based wave and shows it from 1; a timed site has no waves, so its runs are numbered
// instead.
std::string WaveLabel(const SiteSummary& site, int wave) {
  return site.name + (site.kind == SpawnerType::TimedSpawner ? " run " : " wave ") + std::to_string(wave + 1);
}

// Prepares a site's summary before the run, with the planned size of each wave, so waves that
// never start are listed too.
SiteSummary Summarise(const SiteData& site) {
  SiteSummary s;
  s.name = site.name;
  s.kind = site.spawner.kind;
  s.endPoints = site.endPoints.enabled;
  // How many runs a timed site will make is not known in advance, so its list starts empty and
  // WaveAt fills it as runs begin.
  if (s.kind == SpawnerType::TimedSpawner) return s;
  s.waveCount = static_cast<int>(site.spawner.waves.size());
  for (std::size_t w = 0; w < site.spawner.waves.size(); ++w) {
    WaveSummary wave;
    wave.number = static_cast<int>(w + 1);
    const WaveData& data = site.spawner.waves[w];
    // Entries of a random pool carry no amount of their own, so the plan is the pool size. For the
    // other kind it is the sum of the entries: amounts of 10 and 5 plan 15 units.
    if (s.kind == SpawnerType::PerWaveRandomPool) {
      wave.planned = data.poolSize;
    } else {
      wave.planned = 0;
      for (const EnemyEntryData& e : data.enemies) wave.planned += e.amount;
    }
    s.waves.push_back(wave);
  }
  // Per-wave spawners announce every wave's plan on start, and only with end points.
  if (s.endPoints)
    for (const WaveSummary& w : s.waves) s.announcedTotal += w.planned;
  return s;
}

// The scene's own drawing, with owners a designer reads: "Gate: start area"
// rather than "Gate/ListOfBoxes".
std::string DesignerOwner(const DebugShape& s) {
  // Splits at the last slash, so the component type is what follows it and the rest names the
  // object. An owner without a slash is kept as it is, and an unlisted type falls through to
  // "object: type".
  const auto slash = s.owner.rfind('/');
  if (slash == std::string::npos) return s.owner;
  const std::string object = s.owner.substr(0, slash), type = s.owner.substr(slash + 1);
  // A solid red sphere is the marker of the last start point chosen. It has to be told apart
  // first, since a solid sphere also marks the centre kept free.
  const bool last = s.kind == ShapeKind::SolidSphere && s.color == Color::red();
  if (type == "NavMeshSurface")
    return s.kind == ShapeKind::WireCube ? "edge of the walkable ground" : "blocked ground";
  if (type == "ListOfBoxes" || type == "ListOfSpheres") {
    if (last) return object + ": last start point chosen";
    return object + (s.kind == ShapeKind::SolidCube || s.kind == ShapeKind::SolidSphere ? ": start area, centre kept free"
                                                                                        : ": start area");
  }
  if (type == "ListOfTransforms") return object + (last ? ": last start point chosen" : ": start point");
  if (type == "EndPoint")
    return object + (s.kind == ShapeKind::WireCube ? ": end point volume (removes units that touch it)" : ": end point");
  return object + ": " + type;
}

// Lists the templates an end point takes: its own list, or all of them when that is empty, minus
// the site's noEndPointEnemies. With templates A, B and C, an empty list and B excluded, the
// result is "A, C"; with nothing excluded it is "every template (A, B, C)".
std::string Accepts(const WaveSiteData& data, const SiteData& site, const EndPointData& point) {
  auto name = [&](int t) { return data.templates[static_cast<std::size_t>(t)].name; };
  std::vector<int> accepted;
  if (point.templates.empty()) {
    for (std::size_t t = 0; t < data.templates.size(); ++t) accepted.push_back(static_cast<int>(t));
  } else {
    accepted = point.templates;
  }
  std::string list;
  for (int t : accepted) {
    if (std::find(site.endPoints.noEndPointEnemies.begin(), site.endPoints.noEndPointEnemies.end(), t) !=
        site.endPoints.noEndPointEnemies.end())
      continue;
    list += (list.empty() ? "" : ", ") + name(t);
  }
  if (list.empty()) return "no template";
  return point.templates.empty() && site.endPoints.noEndPointEnemies.empty() ? "every template (" + list + ")" : list;
}

// Captures the drawing from the live scene, so it must run before the world is destroyed. The
// labels go into a second recorder and are appended after the renaming, with owners that are
// already readable.
std::vector<DebugShape> SiteDrawing(platform::World& world, const WaveSiteData& data) {
  platform::DebugDraw recorder;
  recorder.CaptureScene(world);
  std::vector<DebugShape> shapes = recorder.shapes();
  for (DebugShape& s : shapes) s.owner = DesignerOwner(s);
  platform::DebugDraw labels;
  labels.color = Color::black();
  for (const SiteData& site : data.sites) {
    if (!site.startArea.entries.empty()) {
      labels.SetOwner("site names");
      labels.DrawLabel(site.startArea.entries.front().position, site.name);
    }
    labels.SetOwner("end points and the templates they accept");
    for (std::size_t k = 0; k < site.endPoints.points.size(); ++k) {
      const EndPointData& point = site.endPoints.points[k];
      labels.DrawLabel(point.position,
                       fmt::format("{} end point {}: {}", site.name, k + 1, Accepts(data, site, point)));
    }
  }
  shapes.insert(shapes.end(), labels.shapes().begin(), labels.shapes().end());
  return shapes;
}

// Adds explanations for figures that would otherwise look wrong. It reads the final tallies, so it
// comes after the pass over the surviving units.
void AddNotes(PreviewReport& report, const WaveSiteData& data) {
  int total = 0, deployed = 0;
  std::string silent, timed;
  for (const SiteSummary& site : report.sites) {
    total += site.announcedTotal;
    for (const WaveSummary& w : site.waves) deployed += w.placed;
    if (site.kind == SpawnerType::TimedSpawner)
      timed += (timed.empty() ? "\"" : ", \"") + site.name + "\"";
    else if (!site.endPoints)
      silent += (silent.empty() ? "\"" : ", \"") + site.name + "\"";
  }
  // Two sites that announce 10 units each, with only one of them started, give 20 against 10 and
  // so a note.
  if (total != deployed) {
    std::string note = fmt::format(
        "\"Total Enemies\" ({}) differs from what was deployed ({}): it is what the per-wave sites with end points "
        "announce when the scene starts, every unit their waves plan, whether those waves are started or not",
        total, deployed);
    if (!silent.empty()) note += "; sites without end points announce nothing (" + silent + ")";
    if (!timed.empty()) note += "; timed sites never announce a total (" + timed + ")";
    report.notes.push_back(note + ".");
  }
  for (const SiteSummary& site : report.sites)
    for (const WaveSummary& w : site.waves)
      if (w.planned >= 0 && w.placed > w.planned)
        report.notes.push_back(fmt::format(
            "\"{}\" wave {} placed {} units of {} planned: a start that comes while one of its deployments is still "
            "running (a schedule entry, or the automatic next deployment) starts that deployment again from its "
            "beginning, and the units already placed stay.",
            site.name, w.number, w.placed, w.planned));
  int atEnd = 0;
  for (const SiteSummary& site : report.sites)
    for (const WaveSummary& w : site.waves) atEnd += w.aliveAtEndPoint;
  if (atEnd > 0) {
    std::string note = fmt::format("{} units stand at their end point and are still alive", atEnd);
    if (report.aboveOrBelowEndPoints > 0)
      note += fmt::format(
          "; {} of them are above or below its volume: they were placed at that height (a Sphere start area "
          "places units anywhere in the sphere, also above and below the ground) and walk at it, so they never "
          "touch the volume",
          report.aboveOrBelowEndPoints);
    else
      note += " (their site does not remove units on arrival, or they arrived as the run ended)";
    report.notes.push_back(note + ".");
  }
  int left = 0;
  // Adds 1 for each unit beyond the drawing limit of its wave.
  for (const SpawnMark& m : report.spawns) left += !m.drawn;
  if (left > 0)
    report.notes.push_back(fmt::format("The picture shows the first {} units of each wave with their paths; {} more "
                                       "units are counted above but not drawn.",
                                       kMaxDrawnUnitsPerWave, left));
  (void)data;
}

}  // namespace

PreviewReport RunWaveSitePreview(const WaveSiteData& data, const PreviewOptions& options) {
  PreviewReport report;
  // Values in the options take precedence over those in the description; the frame length always
  // comes from the description.
  report.seed = options.seed.value_or(data.seed);
  report.seconds = options.seconds.value_or(data.seconds);
  report.frameSeconds = data.frameSeconds;

  platform::WorldOptions worldOptions;
  worldOptions.seed = report.seed;
  platform::World world(worldOptions);
  // The recording sink goes in before the scene is built, so messages logged while building reach
  // the report as well.
  world.log().ClearSinks();
  world.log().AddSink(std::make_shared<TimedLogSink>(world, report));

  WaveSiteScene scene = BuildWaveSite(world, data);
  // One summary per site in file order. The placement callback and track() use a spawner's index
  // directly on this list.
  for (const SiteData& site : data.sites) report.sites.push_back(Summarise(site));

  // Only sites that remove arriving units contribute volumes; for the others, arrival is judged by
  // the destination spot or by a volume another site has there.
  UnitBook book;
  book.report = &report;
  book.data = &data;
  book.world = &world;
  for (const SiteData& site : data.sites)
    if (site.endPoints.enabled && site.endPoints.removeOnArrival)
      for (const EndPointData& point : site.endPoints.points)
        book.volumes.emplace_back(point.position, site.endPoints.colliderSize * 0.5f);
  // Parallel to report.spawns. An entry tests false once its unit is gone, which the final pass
  // relies on.
  std::vector<platform::Ref<platform::GameObject>> units;

  // Time and wave of a site's latest placement. The starting time of -1 matches no real one, so
  // the first unit always opens a group.
  struct LastGroup {
    float time = -1.0f;
    int wave = -1;
  };
  std::vector<LastGroup> lastGroup(data.sites.size());
  std::vector<std::vector<int>> drawnPerWave(data.sites.size());
  for (std::size_t i = 0; i < scene.spawners.size(); ++i) {
    // The index is captured by value because the loop variable changes; the rest is captured by
    // reference and belongs to this function.
    scene.spawners[i]->onUnitPlaced = [&, i](platform::GameObject& unit, int wave) {
      const float now = world.time().time();
      SiteSummary& site = report.sites[i];
      WaveSummary& summary = WaveAt(site, wave);
      ++summary.placed;
      if (summary.firstAt < 0) summary.firstAt = now;
      summary.lastAt = now;
      // Units placed by one site at the same time for the same wave count as one group: three
      // units at 2.0 s and two at 2.5 s make two groups. The exact comparison works because the
      // clock gives the same value throughout a frame.
      if (lastGroup[i].time != now || lastGroup[i].wave != wave) ++summary.groups;
      lastGroup[i] = {now, wave};

      SpawnMark mark;
      mark.site = i;
      mark.wave = wave;
      mark.position = unit.transform().position();
      mark.finalPosition = mark.position;
      // Footprint of a unit without a box collider: 1 m by 1 m, with no height.
      Vector3 half{0.5f, 0, 0.5f};
      if (const auto* box = unit.GetComponent<platform::BoxCollider>()) {
        // Drawn radius is 40% of the narrower side, at least 0.1 so that small units stay visible:
        // 1 m wide gives 0.4, while 0.2 m would give 0.08 and is raised to 0.1.
        mark.radius = std::max(0.1f, 0.4f * std::min(box->size.x, box->size.z));
        half = box->size * 0.5f;
      }
      const auto* agent = unit.GetComponent<platform::NavMeshAgent>();
      const auto* destination = unit.GetComponent<SetAgentDestination>();
      mark.hasDestination = agent && agent->hasPath();
      if (mark.hasDestination) mark.destination = agent->destination();
      // Sent to end points but given none: every one it tried was out of reach,
      // and the unit is being removed.
      if (destination && destination->localEndPoints && !destination->localEndPoints->empty() && !mark.hasDestination)
        mark.outcome = UnitOutcome::Unreachable;
      std::vector<int>& drawn = drawnPerWave[i];
      if (static_cast<int>(drawn.size()) <= wave) drawn.resize(static_cast<std::size_t>(wave) + 1, 0);
      // The limit holds per site and wave. Units past it are still counted and tracked, but store
      // no path, which keeps the report small.
      if (drawn[static_cast<std::size_t>(wave)] < kMaxDrawnUnitsPerWave) {
        ++drawn[static_cast<std::size_t>(wave)];
        mark.drawn = true;
        if (mark.hasDestination) mark.path = agent->path().corners;
      }
      // Taken before the push, so it is the slot the mark is about to get. The three lists below
      // must grow together, or the watch would report on the wrong unit.
      const std::size_t index = report.spawns.size();
      report.spawns.push_back(std::move(mark));
      book.halfSizes.push_back(half);
      units.emplace_back(&unit);
      unit.AddComponent<PreviewUnitWatch>([&](PreviewUnitWatch& w) {
        w.book = &book;
        w.index = index;
      });
    };
  }

  // Whether each timed spawner was in a run at the last check; a change from true to false marks
  // the end of a run.
  std::vector<bool> wasInRun(scene.spawners.size(), false);
  // Stamps runs and waves as completed with the current time, so it has to be called after each
  // step and each start to get the right frame. A completion time already set is never
  // overwritten.
  auto track = [&] {
    const float now = world.time().time();
    for (std::size_t i = 0; i < scene.spawners.size(); ++i) {
      Skirmora::Spawners::SpawnerBase& spawner = *scene.spawners[i];
      SiteSummary& site = report.sites[i];
      if (site.kind == SpawnerType::TimedSpawner) {
        // A run that places nothing is listed too.
        if (const auto* timed = dynamic_cast<const Skirmora::Spawners::TimedSpawner*>(&spawner);
            timed && timed->RunsStarted() > 0)
          WaveAt(site, timed->RunsStarted() - 1);
        const bool inRun = spawner.WaveInProgress();
        if (wasInRun[i] && !inRun && !site.waves.empty() && site.waves.back().completedAt < 0)
          site.waves.back().completedAt = now;
        wasInRun[i] = inRun;
      } else {
        for (std::size_t w = 0; w < site.waves.size(); ++w)
          if (site.waves[w].completedAt < 0 && spawner.IsWaveCompleted(static_cast<int>(w)))
            site.waves[w].completedAt = now;
      }
    }
  };

  // Sorts indexes rather than the entries, so the report keeps file order. Entries at 5, 0 and 5
  // seconds fire in the order 1, 0, 2; the stable sort keeps equal times as written.
  std::vector<std::size_t> order(data.schedule.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return data.schedule[a].at < data.schedule[b].at; });
  for (const ScheduleEntry& e : data.schedule) report.schedule.push_back({e, false});
  std::size_t next = 0;
  // Starts all entries due by now and moves `next` past them, so each fires once. Times are
  // compared in whole microseconds, the clock's own unit.
  auto fireDue = [&] {
    while (next < order.size() && SecondsToMicros(data.schedule[order[next]].at) <= world.time().scaledNow()) {
      report.schedule[order[next]].reached = true;
      scene.manager->StartAllConfigWaves(data.schedule[order[next]].wave);
      ++next;
      // Checked after each start, so that two entries due in the same frame do not hide a run that
      // the first one changed.
      track();
    }
  };
  auto alive = [&] { return static_cast<int>(report.spawns.size()) - book.ended; };

  // The zero-length step lets components start without time passing; entries at 0 s then fire
  // before the first real frame.
  world.Step(0.0f);  // every component starts
  fireDue();
  const Micros end = SecondsToMicros(report.seconds);
  // Whole frames are run, so the end can be overshot: 1 s in frames of 0.3 s takes four frames.
  while (world.time().scaledNow() < end) {
    world.Step(data.frameSeconds);
    track();
    fireDue();
    // The budget grows by the live units of each frame: 100 units over 200 frames use 20,000.
    report.work += alive();
    if (options.progress) options.progress(world.time().time(), alive());
    // Tested after the step, so one frame can go past the limit. Stopping here or at the budget
    // below still completes the report, with the error set.
    if (report.spawns.size() > static_cast<std::size_t>(kMaxUnitsPlaced)) {
      report.error = fmt::format("stopped at {:.2f} s: more than {} units placed", world.time().time(), kMaxUnitsPlaced);
      break;
    }
    if (report.work > kMaxWorkUnitFrames) {
      report.error = fmt::format(
          "stopped at {:.2f} s: the work budget of {} unit-frames (frames x live units) is used up, with {} units "
          "alive; simulate fewer seconds, use longer frames or place fewer units",
          world.time().time(), kMaxWorkUnitFrames, alive());
      break;
    }
  }

  // Units that never left have no final position yet, so it is read from the scene here, and those
  // standing at their destination are counted.
  for (std::size_t i = 0; i < units.size(); ++i) {
    SpawnMark& mark = report.spawns[i];
    if (mark.endedAt >= 0 || !units[i]) continue;
    mark.finalPosition = units[i]->transform().position();
    if (mark.hasDestination && book.AtDestination(mark.finalPosition, book.halfSizes[i], mark.destination)) {
      ++WaveAt(report.sites[mark.site], mark.wave).aliveAtEndPoint;
      const float height = mark.finalPosition.y;
      // Compares heights, which AtDestination ignores. A unit reaches from its position up by its
      // full height, a volume half its height each way: one at y 0 with half height 1 spans -1 to
      // 1, so a unit at 1.5 passes above it.
      bool touching = false;
      for (const auto& [at, boxHalf] : book.volumes)
        touching = touching || (std::fabs(at.x - mark.destination.x) < 0.01f &&
                                std::fabs(at.z - mark.destination.z) < 0.01f &&
                                height <= at.y + boxHalf.y && height + 2 * book.halfSizes[i].y >= at.y - boxHalf.y);
      if (!touching) ++report.aboveOrBelowEndPoints;
    }
  }
  book.open = false;

  // Labels and manager state belong to scene objects, so they are copied out while the world still
  // exists.
  report.totalLabel = scene.totalLabel->text;
  report.deployedLabel = scene.deployedLabel->text;
  report.aliveLabel = scene.aliveLabel->text;
  report.managerStarted = scene.manager->SpawnersStarted();
  report.managerFinishedCount = scene.manager->AmountSpawnersFinished();
  report.managerFinished = scene.manager->SpawnersFinished();
  report.sitesInManager = static_cast<int>(scene.manager->WaveConfigurators().size());
  for (std::size_t i = 0; i < scene.spawners.size(); ++i) report.sites[i].inRun = scene.spawners[i]->WaveInProgress();

  report.siteDrawing = SiteDrawing(world, data);
  // Starts from the site drawing stored just above, so the two must stay in this order.
  report.drawing = PreviewDrawing(report);
  AddNotes(report, data);

  // The world is destroyed after the return; without this, lines logged during its teardown would
  // still be written through the sink's reference to the report.
  world.log().ClearSinks();
  return report;
}

// Draws the site plus the marked units of one zero-based wave, or of all waves when `wave` is
// negative. It works from the report alone.
std::vector<DebugShape> PreviewDrawing(const PreviewReport& report, int wave) {
  std::vector<DebugShape> shapes = report.siteDrawing;
  platform::DebugDraw units;
  for (const SpawnMark& mark : report.spawns) {
    if (!mark.drawn || (wave >= 0 && mark.wave != wave)) continue;
    const SiteSummary& site = report.sites[mark.site];
    const std::string label = WaveLabel(site, mark.wave);
    // Each site starts three colours further on: the first wave of the second site has index 3,
    // the same colour as the fourth wave of the first site.
    Color color = WaveColor(mark.wave + 3 * static_cast<int>(mark.site));
    if (!mark.path.empty()) {
      Color faint = color;
      faint.a = 0.45f;
      units.color = faint;
      units.SetOwner(label + ": path to its end point");
      // Joins the placement point to the first corner and each corner to the next.
      Vector3 from = mark.position;
      for (const Vector3& corner : mark.path) {
        units.DrawLine(from, corner);
        from = corner;
      }
    }
    units.color = color;
    units.SetOwner(label + ": placed here");
    units.DrawSphere(mark.position, mark.radius);
    switch (mark.outcome) {
      case UnitOutcome::Alive:
        units.SetOwner(label + ": still alive here at the end");
        // 1.6 times the placement radius, so the ring stays visible around the dot of a unit that
        // never moved.
        units.DrawWireSphere(mark.finalPosition, mark.radius * 1.6f);
        break;
      case UnitOutcome::Destroyed:
        units.color = Color::black();
        units.SetOwner(site.name + ": removed on the way");
        // Zero height makes the cube a flat square on the ground plane.
        units.DrawCube(mark.finalPosition, {mark.radius * 1.6f, 0, mark.radius * 1.6f});
        break;
      case UnitOutcome::Unreachable:
        units.color = Color::magenta();
        units.SetOwner(site.name + ": removed at once, no reachable end point");
        units.DrawCube(mark.finalPosition, {mark.radius * 1.6f, 0, mark.radius * 1.6f});
        break;
      // No extra mark: the path already leads to the end point.
      case UnitOutcome::Reached: break;
    }
  }
  shapes.insert(shapes.end(), units.shapes().begin(), units.shapes().end());
  // The start areas' last-point markers and the labels go on top of the units that would hide them.
  std::stable_partition(shapes.begin(), shapes.end(), [](const DebugShape& s) {
    // Shapes for which this is true move to the front and are drawn first; labels and the small
    // red markers follow. The stable version keeps the order within both groups.
    return !(s.kind == ShapeKind::Label ||
             (s.kind == ShapeKind::SolidSphere && s.color == Color::red() && s.radius == 0.1f));
  });
  return shapes;
}

std::string PreviewSvg(const PreviewReport& report, const std::string& title, int wave) {
  platform::SvgOptions options;
  options.title = title;
  options.legendKinds = false;
  // The picture of all waves was made during the run and is reused; a single wave is drawn afresh.
  return platform::WriteSvg(wave < 0 ? report.drawing : PreviewDrawing(report, wave), options);
}

// The largest number of waves or runs at any one site, not their sum, and 0 without sites. Wave
// arguments from 0 to one less than this select something at one site at least.
int PreviewWaveCount(const PreviewReport& report) {
  int count = 0;
  for (const SiteSummary& site : report.sites) count = std::max(count, static_cast<int>(site.waves.size()));
  return count;
}

}  // namespace robo::game

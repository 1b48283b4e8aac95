/*
 * Turns the JSON description of a wave site into a WaveSiteData, or into a list of errors.
 * LoadWaveSiteFile reads the text and hands it to ParseWaveSite, which parses the JSON and drives
 * one Parser over it. The Parser's section methods fill the data in a fixed order, since later
 * sections look up what earlier ones stored, and report mistakes through the shared Reader instead
 * of stopping. Warnings are worked out afterwards, on data that has no errors. A result carries
 * data only when its error list is empty.
 */
#include "game/WaveSiteFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/JsonReader.h"

#include "platform/physics/Navigation.h"

namespace robo::game {

using nlohmann::json;
using platform::Vector3;

namespace {

using jsonread::Cut;
using jsonread::Node;
using jsonread::Number;
using jsonread::Quoted;
using jsonread::Reader;
using jsonread::Shown;

constexpr double kWorld = 100000.0;  // coordinates stay within +-100 km


// Checks one document and fills the data from it. A field that fails its check is reported and
// replaced by a fallback, so that reading goes on and one run can show many mistakes; the
// fallbacks never reach the caller, because a reported error makes the data be dropped.
// ParseWaveSite calls RepeatedKeys, Document, Warnings and Finish in that order.
class Parser {
 public:
  Parser(std::string_view file, std::vector<std::string>& errors, std::vector<std::string>& warnings)
      : r_(file, errors, warnings) {}

  // Keys that appear twice in one object: the JSON reader keeps only the last,
  // which silently drops what the designer wrote first.
  void RepeatedKeys(std::string_view text) {
    // Works on the raw text, because the parsed JSON no longer holds the earlier of two equal
    // keys.
    jsonread::ReportRepeatedKeys(text, r_);
  }

  void Finish() { r_.Finish(); }

  // What a valid description allows but is almost certainly a mistake.
  void Warnings(const WaveSiteData& data) {
    // Gives one warning per schedule entry, which names all the sites that lack the wave. With 3
    // waves at a site, wave 2 is the last that exists, and wave 3 is reported as "3 waves, indices
    // 0 to 2".
    for (std::size_t i = 0; i < data.schedule.size(); ++i) {
      const int wave = data.schedule[i].wave;
      // A negative wave is no index into a waves list, so there is nothing to compare.
      if (wave < 0) continue;
      std::string missing;
      for (const SiteData& site : data.sites) {
        // A TimedSpawner has an enemies list and no waves, so a count of 0 would make each wave
        // index look wrong.
        if (site.spawner.kind == SpawnerType::TimedSpawner) continue;
        const int count = static_cast<int>(site.spawner.waves.size());
        if (wave >= count)
          missing += fmt::format("{}{} ({} wave{}, indices 0 to {})", missing.empty() ? "" : ", ", Quoted(site.name),
                                 count, count == 1 ? "" : "s", count - 1);
      }
      if (!missing.empty())
        r_.Warn(fmt::format("schedule[{}].wave", i),
                fmt::format("wave index {} (the {} wave, counting from 0) does not exist at {}; there it logs "
                            "\"Given wave number is invalid\" and starts nothing",
                            wave, Ordinal(wave + 1), missing));
    }

    // Document keeps frameSeconds at 0.001 or more, so this cannot divide by zero. Frames of 0.05
    // s give about 20 groups per second.
    const double perFrame = 1.0 / static_cast<double>(data.frameSeconds);
    for (std::size_t i = 0; i < data.sites.size(); ++i) {
      const double rate = data.sites[i].spawner.spawnRate;
      // The small tolerance absorbs float rounding: 0.05f is slightly more than 0.05, which makes
      // perFrame about 19.9999997, and a spawnRate of exactly 20 would otherwise be reported.
      if (rate > perFrame * (1 + 1e-6))
        r_.Warn(fmt::format("sites[{}].spawner.spawnRate", i),
                fmt::format("{:g} groups per second is more than one per frame: with frames of {:g} s the groups "
                            "come one per frame, {:g} per second",
                            rate, static_cast<double>(data.frameSeconds), perFrame));
    }

    NavigationWarnings(data);
  }

  std::optional<WaveSiteData> Document(const json& root) {
    Node top{&root, ""};
    if (!r_.Object(top, {"seed", "seconds", "frameSeconds", "templates", "sites", "navigation", "schedule",
                         "description"}))
      return std::nullopt;
    WaveSiteData data;
    // Compared at the end, so that errors noted earlier, such as repeated keys, do not decide the
    // result here; ParseWaveSite drops the data for those.
    const std::size_t before = r_.errorCount();
    data.seed = static_cast<std::uint64_t>(
        r_.Int(top.Field("seed"), 0, std::numeric_limits<long long>::max(), 1).value_or(1));
    data.seconds = r_.Float(top.Field("seconds"), 0, 3600, std::nullopt, true).value_or(0);
    data.frameSeconds = r_.Float(top.Field("frameSeconds"), 0.001, 1, 0.05f).value_or(0.05f);
    OptionalText(top.Field("description"));
    // The order matters from here on. Templates come first because Sites turns template names into
    // indices through TemplateRef, and Sites comes before Navigation because AutoGrid measures the
    // sites when the file gives no grid.
    Templates(top.Field("templates"), data);
    Sites(top.Field("sites"), data);
    Navigation(top.Field("navigation"), data);
    Schedule(top.Field("schedule"), data);
    if (r_.errorCount() != before) return std::nullopt;
    return data;
  }

 private:
  void OptionalText(const Node& n) {
    // The text is checked but not stored. Text gets no default here, so an absent description is
    // left out before the call.
    if (n.present()) r_.Text(n, std::nullopt);
  }

  void Templates(const Node& n, WaveSiteData& data) {
    if (!r_.Array(n, 1, 32)) return;
    for (std::size_t i = 0; i < n.value->size(); ++i) {
      Node t = n.Element(i);
      if (!r_.Object(t, {"name", "size", "speed"})) continue;
      UnitTemplateData u;
      u.name = r_.Text(t.Field("name"), std::nullopt).value_or("");
      u.size = r_.Vec3(t.Field("size"), 0.01, 100, Vector3{1, 2, 1}).value_or(Vector3{1, 2, 1});
      u.speed = r_.Float(t.Field("speed"), 0, 100, 3.5f, true).value_or(3.5f);
      // An empty name can be the fallback for one that was already reported, so it is not compared
      // with the others.
      if (!u.name.empty()) {
        auto same = std::find_if(data.templates.begin(), data.templates.end(),
                                 [&](const UnitTemplateData& o) { return o.name == u.name; });
        if (same != data.templates.end()) r_.Error(t.Field("name"), "repeats the template name " + Quoted(u.name));
      }
      // A template with a mistake is still added, so that sites which use its name do not report
      // it as unknown as well.
      data.templates.push_back(u);
    }
  }

  // Finds a template by exact name and returns its index in data.templates, or nullopt once the
  // problem has been reported. Callers then either use index 0 as a placeholder or leave the
  // reference out; both are harmless to the caller of ParseWaveSite, because the error makes the
  // data be dropped.
  std::optional<int> TemplateRef(const Node& n, const WaveSiteData& data) {
    auto name = r_.Text(n, std::nullopt);
    if (!name) return std::nullopt;
    for (std::size_t i = 0; i < data.templates.size(); ++i)
      if (data.templates[i].name == *name) return static_cast<int>(i);
    // The known names are listed once; later references point back to that message.
    if (!firstUnknownTemplate_.empty()) {
      r_.Error(n, "names no template (known: as listed for " + firstUnknownTemplate_ + ")");
    } else {
      std::string known;
      for (const auto& t : data.templates) known += (known.empty() ? "" : ", ") + Cut(t.name);
      r_.Error(n, "names no template (known: " + known + ")");
      // Keeps the path of the first bad reference. It doubles as the flag that the names have been
      // listed, so with templates A and B the first message ends in "known: A, B" and the next
      // ones point to this path.
      firstUnknownTemplate_ = n.path;
    }
    return std::nullopt;
  }

  void Sites(const Node& n, WaveSiteData& data) {
    if (!r_.Array(n, 1, 16)) return;
    for (std::size_t i = 0; i < n.value->size(); ++i) {
      Node s = n.Element(i);
      if (!r_.Object(s, {"name", "startArea", "spawner", "endPoints", "formation", "description"})) continue;
      SiteData site;
      // An unnamed site is called after its place in the list, counting from 1. The default takes
      // part in the duplicate check below: if the first site is named "Site 2" and the second has
      // no name, the second is reported as a repeat.
      site.name = r_.Text(s.Field("name"), "Site " + std::to_string(i + 1)).value_or("");
      if (site.name.find('/') != std::string::npos) r_.Error(s.Field("name"), "must not contain \"/\"");
      for (const SiteData& other : data.sites)
        if (other.name == site.name) r_.Error(s.Field("name"), "repeats the site name " + Quoted(site.name));
      OptionalText(s.Field("description"));
      StartArea(s.Field("startArea"), site.startArea);
      Spawner(s.Field("spawner"), data, site.spawner);
      EndPoints(s.Field("endPoints"), data, site.endPoints);
      // Square is both the default and the sole formation accepted.
      site.formation =
          r_.Enum<FormationType>(s.Field("formation"), {{"Square", FormationType::Square}}, FormationType::Square)
              .value_or(FormationType::Square);
      data.sites.push_back(std::move(site));
    }
  }

  void StartArea(const Node& n, StartAreaData& area) {
    if (!n.present()) {
      r_.Error(n, "is missing");
      return;
    }
    if (!r_.Object(n, {"kind", "picker", "setOneAxisToMinimum", "entries"})) return;
    auto kind = r_.Enum<StartPointType>(
        n.Field("kind"),
        {{"Transform", StartPointType::Transform}, {"Box", StartPointType::Box}, {"Sphere", StartPointType::Sphere}},
        std::nullopt);
    // The picker is read before the test of kind, so a wrong picker is reported even when kind is
    // wrong too. The entries have to wait, because their allowed keys depend on kind.
    area.picker = r_.Enum<StartPointPickerType>(n.Field("picker"),
                                                {{"InOrder", StartPointPickerType::InOrder},
                                                 {"RandomGuaranteed", StartPointPickerType::RandomGuaranteed},
                                                 {"Random", StartPointPickerType::Random},
                                                 {"ReverseOrder", StartPointPickerType::ReverseOrder}},
                                                StartPointPickerType::InOrder)
                      .value_or(StartPointPickerType::InOrder);
    if (!kind) return;
    area.kind = *kind;
    // Tests for presence and not for the value, so even an explicit false is an error on Transform
    // and Sphere areas.
    if (n.Field("setOneAxisToMinimum").present() && area.kind != StartPointType::Box)
      r_.Error(n.Field("setOneAxisToMinimum"), "applies to Box start areas only");
    area.setOneAxisToMinimum = r_.Bool(n.Field("setOneAxisToMinimum"), true).value_or(true);
    Node entries = n.Field("entries");
    if (!r_.Array(entries, 1, 100)) return;
    for (std::size_t i = 0; i < entries.value->size(); ++i) {
      Node e = entries.Element(i);
      StartEntryData entry;
      // The keys an entry may have differ by kind: a position alone for Transform, with size for
      // Box and with radius for Sphere.
      if (area.kind == StartPointType::Transform) {
        if (!r_.Object(e, {"position"})) continue;
      } else if (area.kind == StartPointType::Box) {
        if (!r_.Object(e, {"position", "size", "minDistanceFromCenter"})) continue;
        entry.size = r_.Vec3(e.Field("size"), 0, 10000, std::nullopt).value_or(Vector3{});
        entry.minDistanceFromCenter =
            r_.Vec3(e.Field("minDistanceFromCenter"), 0, 10000, Vector3{}).value_or(Vector3{});
        const Vector3 s = entry.size, m = entry.minDistanceFromCenter;
        // One axis over its limit is enough: size (10, 0, 10) with a minimum of (4, 0, 12) fails
        // on z. Equal values pass.
        if (m.x > s.x || m.y > s.y || m.z > s.z)
          r_.Error(e.Field("minDistanceFromCenter"), "must not exceed size on any axis");
      } else {
        if (!r_.Object(e, {"position", "radius", "minDistanceFromCenter"})) continue;
        entry.radius = r_.Float(e.Field("radius"), 0, 10000, std::nullopt).value_or(0);
        // The same key is a single number for spheres and a vector for boxes, so it is stored in
        // minRadius here and in minDistanceFromCenter there.
        entry.minRadius = r_.Float(e.Field("minDistanceFromCenter"), 0, 10000, 0.0f).value_or(0);
        if (entry.minRadius > entry.radius) r_.Error(e.Field("minDistanceFromCenter"), "must not exceed radius");
      }
      entry.position = r_.Vec3(e.Field("position"), -kWorld, kWorld, std::nullopt).value_or(Vector3{});
      area.entries.push_back(entry);
    }
  }

  void Spawner(const Node& n, const WaveSiteData& data, SpawnerData& spawner) {
    if (!n.present()) {
      r_.Error(n, "is missing");
      return;
    }
    // The kind has to be read before the allowed keys are known, so a value that is no object is
    // caught first; the call with an empty key list is there to report it.
    if (!n.value->is_object()) {
      r_.Object(n, {});
      return;
    }
    auto kind = r_.Enum<SpawnerType>(n.Field("kind"),
                                     {{"PerWaveCustom", SpawnerType::PerWaveCustom},
                                      {"PerWaveRandomPool", SpawnerType::PerWaveRandomPool},
                                      {"TimedSpawner", SpawnerType::TimedSpawner}},
                                     std::nullopt);
    if (!kind) return;
    spawner.kind = *kind;
    // The value is known to be an object by now, so these calls serve to check the keys and their
    // results are not needed. A picker, for example, is accepted for PerWaveCustom and rejected
    // for the other two kinds.
    if (spawner.kind == SpawnerType::TimedSpawner) {
      r_.Object(n, {"kind", "spawnRate", "maxTime", "enemies"});
    } else if (spawner.kind == SpawnerType::PerWaveCustom) {
      r_.Object(n, {"kind", "spawnRate", "picker", "waves", "minTimeForNextDeployment", "maxTimeForNextDeployment",
                    "autoDeploy"});
    } else {
      r_.Object(n, {"kind", "spawnRate", "waves", "minTimeForNextDeployment", "maxTimeForNextDeployment",
                    "autoDeploy"});
    }
    spawner.spawnRate = r_.Float(n.Field("spawnRate"), 0, 100, std::nullopt, true).value_or(1);

    // A TimedSpawner is finished inside this block; the wave and deployment fields below keep the
    // values that SpawnerData starts with.
    if (spawner.kind == SpawnerType::TimedSpawner) {
      spawner.maxTime = r_.Float(n.Field("maxTime"), 0, 3600, std::nullopt).value_or(0);
      Node enemies = n.Field("enemies");
      if (!r_.Array(enemies, 1, 100)) return;
      bool anyWeight = false;
      for (std::size_t i = 0; i < enemies.value->size(); ++i) {
        Node e = enemies.Element(i);
        if (!r_.Object(e, {"template", "groupSize", "weight"})) continue;
        EnemyEntryData entry;
        // Index 0 stands in for a reference that was just reported. The entry is still added so
        // that its other fields are checked too.
        entry.templateIndex = TemplateRef(e.Field("template"), data).value_or(0);
        entry.groupSize = static_cast<int>(r_.Int(e.Field("groupSize"), 1, 1000, 1).value_or(1));
        entry.weight = static_cast<int>(r_.Int(e.Field("weight"), 0, 1000000, 1).value_or(1));
        anyWeight = anyWeight || entry.weight > 0;
        spawner.enemies.push_back(entry);
      }
      // Single weights may be 0, but not all of them: 0 and 3 pass, 0 and 0 fail. The list is
      // empty here when no entry was an acceptable object, and those entries have been reported
      // already.
      if (!anyWeight && !spawner.enemies.empty()) r_.Error(enemies, "must give at least one enemy a weight above 0");
      return;
    }

    if (spawner.kind == SpawnerType::PerWaveCustom)
      spawner.picker = r_.Enum<SpawnerPickerType>(n.Field("picker"),
                                                  {{"InOrder", SpawnerPickerType::InOrder},
                                                   {"RandomGuaranteed", SpawnerPickerType::RandomGuaranteed},
                                                   {"ReverseOrder", SpawnerPickerType::ReverseOrder}},
                                                  SpawnerPickerType::InOrder)
                           .value_or(SpawnerPickerType::InOrder);
    spawner.minTimeForNextDeployment = r_.Float(n.Field("minTimeForNextDeployment"), 0, 3600, 0.0f).value_or(0);
    // The default for the maximum is the minimum just read, so giving a minimum of 5 alone sets
    // both to 5. A minimum of 5 with a maximum of 3 is an error.
    spawner.maxTimeForNextDeployment =
        r_.Float(n.Field("maxTimeForNextDeployment"), 0, 3600, spawner.minTimeForNextDeployment).value_or(0);
    if (spawner.maxTimeForNextDeployment < spawner.minTimeForNextDeployment)
      r_.Error(n.Field("maxTimeForNextDeployment"),
               "must not be below minTimeForNextDeployment (" + Number(spawner.minTimeForNextDeployment) + ")");
    spawner.autoDeploy = r_.Bool(n.Field("autoDeploy"), true).value_or(true);

    // Selects between the two wave layouts below: a pool wave has one poolSize for the whole wave,
    // while a custom wave has an amount per enemy entry.
    const bool pool = spawner.kind == SpawnerType::PerWaveRandomPool;
    Node waves = n.Field("waves");
    if (!r_.Array(waves, 1, 100)) return;
    for (std::size_t w = 0; w < waves.value->size(); ++w) {
      Node wn = waves.Element(w);
      if (!(pool ? r_.Object(wn, {"poolSize", "deployments", "enemies"})
                 : r_.Object(wn, {"deployments", "enemies"})))
        continue;
      WaveData wave;
      wave.deployments = static_cast<int>(r_.Int(wn.Field("deployments"), 1, 100, 1).value_or(1));
      // A size that is itself wrong bounds its group sizes by the largest allowed, so
      // only the one mistake is reported.
      if (pool)
        wave.poolSize = static_cast<int>(
            r_.Int(wn.Field("poolSize"), 1, kMaxUnitsPerEntry, std::nullopt).value_or(kMaxUnitsPerEntry));
      Node enemies = wn.Field("enemies");
      // A custom wave may have an empty enemies list; a pool wave needs at least one entry.
      if (r_.Array(enemies, pool ? 1 : 0, 100)) {
        for (std::size_t i = 0; i < enemies.value->size(); ++i) {
          Node e = enemies.Element(i);
          if (!(pool ? r_.Object(e, {"template", "groupSize"}) : r_.Object(e, {"template", "amount", "groupSize"})))
            continue;
          EnemyEntryData entry;
          entry.templateIndex = TemplateRef(e.Field("template"), data).value_or(0);
          if (pool) {
            // The wave's pool size is the upper limit, so poolSize must be read before the
            // enemies. With a poolSize of 10, a groupSize of 12 is rejected.
            entry.groupSize = static_cast<int>(r_.Int(e.Field("groupSize"), 1, wave.poolSize, 1).value_or(1));
          } else {
            // As with poolSize, a wrong amount falls back to the largest allowed, so that a
            // groupSize which may be fine is not reported along with it.
            entry.amount = static_cast<int>(
                r_.Int(e.Field("amount"), 1, kMaxUnitsPerEntry, std::nullopt).value_or(kMaxUnitsPerEntry));
            entry.groupSize = static_cast<int>(r_.Int(e.Field("groupSize"), 1, entry.amount, 1).value_or(1));
          }
          wave.enemies.push_back(entry);
        }
      }
      spawner.waves.push_back(std::move(wave));
    }
  }

  void EndPoints(const Node& n, const WaveSiteData& data, EndPointsData& ends) {
    // End points are optional: without the section nothing is reported and the defaults in ends
    // stay as they are.
    if (!n.present()) return;
    if (!r_.Object(n, {"points", "noEndPointEnemies", "colliderSize", "removeOnArrival"})) return;
    ends.enabled = true;
    ends.colliderSize = r_.Vec3(n.Field("colliderSize"), 0.01, 1000, Vector3{1, 2, 1}).value_or(Vector3{1, 2, 1});
    ends.removeOnArrival = r_.Bool(n.Field("removeOnArrival"), true).value_or(true);
    Node points = n.Field("points");
    if (r_.Array(points, 1, 100)) {
      for (std::size_t i = 0; i < points.value->size(); ++i) {
        Node p = points.Element(i);
        if (!r_.Object(p, {"position", "enemies"})) continue;
        EndPointData point;
        point.position = r_.Vec3(p.Field("position"), -kWorld, kWorld, std::nullopt).value_or(Vector3{});
        Node enemies = p.Field("enemies");
        if (enemies.present() && r_.Array(enemies, 0, 32))
          for (std::size_t k = 0; k < enemies.value->size(); ++k)
            if (auto t = TemplateRef(enemies.Element(k), data)) point.templates.push_back(*t);
        ends.points.push_back(std::move(point));
      }
    }
    Node none = n.Field("noEndPointEnemies");
    if (none.present() && r_.Array(none, 0, 32))
      for (std::size_t k = 0; k < none.value->size(); ++k)
        if (auto t = TemplateRef(none.Element(k), data)) ends.noEndPointEnemies.push_back(*t);
  }

  void Navigation(const Node& n, WaveSiteData& data) {
    NavigationData& nav = data.navigation;
    // Without a navigation section the grid is derived from the sites, which therefore have to be
    // read by now.
    if (!n.present()) {
      AutoGrid(data);
      return;
    }
    if (!r_.Object(n, {"origin", "cellSize", "width", "depth", "blocked"})) return;
    nav.origin = r_.Vec3(n.Field("origin"), -kWorld, kWorld, std::nullopt).value_or(Vector3{});
    nav.cellSize = r_.Float(n.Field("cellSize"), 0.05, 100, 1.0f).value_or(1);
    // Both results stay optional until the size check, so the cell count is tested only when width
    // and depth are valid themselves. Each may be up to 2000, but 2000 by 2000 is 4000000 cells
    // and fails, while 1000 by 1000 just passes.
    auto width = r_.Int(n.Field("width"), 1, 2000, std::nullopt);
    auto depth = r_.Int(n.Field("depth"), 1, 2000, std::nullopt);
    nav.width = static_cast<int>(width.value_or(1));
    nav.depth = static_cast<int>(depth.value_or(1));
    if (width && depth && *width * *depth > 1000000)
      r_.Error(n, fmt::format("covers {} cells; at most 1000000 are allowed", *width * *depth));
    Node blocked = n.Field("blocked");
    if (blocked.present() && r_.Array(blocked, 0, 1000)) {
      for (std::size_t i = 0; i < blocked.value->size(); ++i) {
        Node b = blocked.Element(i);
        if (!r_.Object(b, {"from", "to"})) continue;
        auto from = r_.Vec3(b.Field("from"), -kWorld, kWorld, std::nullopt);
        auto to = r_.Vec3(b.Field("to"), -kWorld, kWorld, std::nullopt);
        // An area needs both corners; if one is wrong, the pair is dropped instead of being
        // stretched to a fallback corner.
        if (from && to) nav.blocked.emplace_back(*from, *to);
      }
    }
  }

  // End points that no unit can reach, and start entries from which no unit can
  // walk: off the grid, on blocked ground, or walled in. Reachability is decided
  // from the middle of each start entry, on the same grid the run uses.
  void NavigationWarnings(const WaveSiteData& data) {
    const NavigationData& nav = data.navigation;
    // Warnings run only on data without errors, so the grid here holds at most 1000000 cells,
    // whether the file gave it or AutoGrid did.
    platform::NavGrid grid(nav.origin, nav.cellSize, nav.width, nav.depth);
    for (const auto& [from, to] : nav.blocked) grid.SetBlockedArea(from, to);
    const std::vector<int> region = Regions(grid);
    // The walkable region of a point; -1 off the grid, -2 on blocked ground.
    auto regionOf = [&](Vector3 p) {
      int x = 0, z = 0;
      if (!grid.CellOf(p, x, z)) return -1;
      // Cells are stored row by row along x, as in Regions: with a width of 10, x 3 and z 2 give
      // index 23.
      const int r = region[static_cast<std::size_t>(z) * static_cast<std::size_t>(grid.width()) +
                           static_cast<std::size_t>(x)];
      // Regions marks blocked cells with -1, which means off the grid in this lambda, so they are
      // turned into -2.
      return r < 0 ? -2 : r;
    };
    for (std::size_t i = 0; i < data.sites.size(); ++i) {
      const SiteData& site = data.sites[i];
      // What follows is about walking to end points, so a site without them has nothing to warn
      // about.
      if (!site.endPoints.enabled) continue;
      std::vector<int> startRegions;
      for (std::size_t j = 0; j < site.startArea.entries.size(); ++j) {
        const int r = regionOf(site.startArea.entries[j].position);
        // Walkable starts are remembered by region, and the end points below are compared with
        // them. The others get their own warning and are not counted as a way to reach anything.
        if (r >= 0) {
          startRegions.push_back(r);
          continue;
        }
        r_.Warn(fmt::format("sites[{}].startArea.entries[{}].position", i, j),
                fmt::format("lies {}: units placed there cannot walk, so each of them drops every end point it "
                            "tries from its template's list and is removed",
                            r == -1 ? "off the navigation grid" : "on blocked ground"));
      }
      for (std::size_t k = 0; k < site.endPoints.points.size(); ++k) {
        const int r = regionOf(site.endPoints.points[k].position);
        std::string where;
        if (r == -1)
          where = "lies off the navigation grid";
        else if (r == -2)
          where = "lies on blocked ground";
        else if (!startRegions.empty() &&
                 std::find(startRegions.begin(), startRegions.end(), r) == startRegions.end())
          where = "is walled in: no start entry of this site can reach it";
        if (where.empty()) continue;
        r_.Warn(fmt::format("sites[{}].endPoints.points[{}].position", i, k),
                where + "; every unit sent there is turned away (the end point is dropped from its template's list) "
                        "and removed when no other end point is left");
      }
    }
  }

  // Connected walkable regions of the grid (four neighbours: a diagonal step
  // needs both side cells walkable, so it never joins regions); -1 for blocked.
  static std::vector<int> Regions(const platform::NavGrid& grid) {
    // A flood fill from each walkable cell that has no number yet. It keeps its own stack instead
    // of recursing, because a region can have a million cells and would nest calls that deep.
    const int w = grid.width(), d = grid.depth();
    std::vector<int> region(static_cast<std::size_t>(w) * static_cast<std::size_t>(d), -1);
    std::vector<int> stack;
    int next = 0;
    for (int start = 0; start < w * d; ++start) {
      // The index is split back into x and z: with a width of 10, cell 23 is x 3 and z 2.
      if (region[static_cast<std::size_t>(start)] != -1 || !grid.IsWalkable(start % w, start / w)) continue;
      region[static_cast<std::size_t>(start)] = next;
      stack.push_back(start);
      while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        const int cx = c % w, cz = c / w;
        const int nx[4] = {cx - 1, cx + 1, cx, cx}, nz[4] = {cz, cz, cz - 1, cz + 1};
        for (int n = 0; n < 4; ++n) {
          // The grid test comes first: left of x 0 the column is -1, and its index would land on
          // the last cell of the row before.
          if (!grid.InGrid(nx[n], nz[n]) || !grid.IsWalkable(nx[n], nz[n])) continue;
          const std::size_t cell = static_cast<std::size_t>(nz[n]) * static_cast<std::size_t>(w) +
                                   static_cast<std::size_t>(nx[n]);
          if (region[cell] != -1) continue;
          // The cell is marked when it is pushed, not when it is popped, so no cell gets on the
          // stack twice.
          region[cell] = next;
          stack.push_back(static_cast<int>(cell));
        }
      }
      // Numbers run from 0 without gaps, one per region: a wall right across an open grid leaves
      // regions 0 and 1.
      ++next;
    }
    return region;
  }

  // Gives 1st, 2nd, 3rd and 4th, with 11 to 13 taken out first because they end in "th": 11th, but
  // 21st, and 112th, but 122nd. The negative waves are skipped by the caller, so n is at least 1.
  static std::string Ordinal(int n) {
    const int mod100 = n % 100, mod10 = n % 10;
    const char* suffix = (mod100 >= 11 && mod100 <= 13) ? "th" : mod10 == 1 ? "st" : mod10 == 2 ? "nd" : mod10 == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
  }

  // One-metre cells over everything the sites name, with a margin of 5 m.
  static void AutoGrid(WaveSiteData& data) {
    bool any = false;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    auto add = [&](Vector3 p, float reach) {
      // The first point sets the bounds outright. Starting from the zeros above would pull the
      // world's origin into the grid, so that a lone site at x 500 would get a grid reaching back
      // to 0.
      if (!any) {
        minX = p.x - reach;
        maxX = p.x + reach;
        minZ = p.z - reach;
        maxZ = p.z + reach;
        any = true;
        return;
      }
      minX = std::min(minX, p.x - reach);
      maxX = std::max(maxX, p.x + reach);
      minZ = std::min(minZ, p.z - reach);
      maxZ = std::max(maxZ, p.z + reach);
    };
    for (const SiteData& site : data.sites) {
      // The entry's largest half extent is used on both axes, so a box of 10 by 4 reaches 5 m to
      // each side in x and in z.
      for (const StartEntryData& e : site.startArea.entries)
        add(e.position, std::max({e.size.x * 0.5f, e.size.z * 0.5f, e.radius}));
      for (const EndPointData& p : site.endPoints.points) add(p.position, 0);
    }
    // With no points to go by, the grid is laid around the origin: a reach of 10 plus the margin
    // gives -15 to 15, which is 30 by 30 cells.
    if (!any) add({0, 0, 0}, 10);
    const float margin = 5.0f;
    NavigationData& nav = data.navigation;
    nav.cellSize = 1.0f;
    nav.origin = {std::floor(minX - margin), 0.0f, std::floor(minZ - margin)};
    // Rounding the origin down and the width up keeps the far edge covered. For x from 2.5 to 7.2
    // the origin is floor(-2.5) = -3 and the width is ceil(12.2 + 3) = 16. The limit of 1000 cuts
    // the far side of a wider layout, and NavigationWarnings then reports the site points that
    // fall outside, if the site has end points.
    nav.width = std::clamp(static_cast<int>(std::ceil(maxX + margin - nav.origin.x)), 1, 1000);
    nav.depth = std::clamp(static_cast<int>(std::ceil(maxZ + margin - nav.origin.z)), 1, 1000);
  }

  void Schedule(const Node& n, WaveSiteData& data) {
    if (!r_.Array(n, 1, 1000)) return;
    for (std::size_t i = 0; i < n.value->size(); ++i) {
      Node e = n.Element(i);
      if (!r_.Object(e, {"at", "wave"})) continue;
      ScheduleEntry entry;
      entry.at = r_.Float(e.Field("at"), 0, 3600, std::nullopt).value_or(0);
      // The highest wave, 99, fits the limit of 100 waves per spawner, counted from 0. The default
      // of -1 names no wave index, and Warnings leaves it alone. Entries stay in file order; their
      // times are not compared with each other.
      entry.wave = static_cast<int>(r_.Int(e.Field("wave"), -1, 99, -1).value_or(-1));
      data.schedule.push_back(entry);
    }
  }

  Reader r_;
  std::string firstUnknownTemplate_;
};

}  // namespace

WaveSiteLoad ParseWaveSite(std::string_view text, std::string_view fileName) {
  WaveSiteLoad load;
  std::optional<json> root = jsonread::ParseText(text, fileName, load.errors);
  // Text that is not valid JSON ends here; ParseText was given the error list to say why.
  if (!root) return load;
  try {
    Parser parser(fileName, load.errors, load.warnings);
    parser.RepeatedKeys(text);
    load.data = parser.Document(*root);
    // Warnings relies on values that passed their checks, such as a frameSeconds above 0 and a
    // grid of limited size, so it is skipped after an error of whatever kind.
    if (load.data && load.errors.empty()) parser.Warnings(*load.data);
    parser.Finish();
  } catch (const std::exception& e) {
    // The checks above read only what they have tested; this is a last guard.
    load.errors.push_back(fmt::format("{}: could not be read: {}", fileName, e.what()));
    load.data.reset();
  }
  // Document looks just at the errors of its own fields. This line covers the rest, such as
  // repeated keys, and keeps the rule that data and errors do not come together. Warnings do not
  // cost the caller the data.
  if (!load.errors.empty()) load.data.reset();
  return load;
}

WaveSiteLoad LoadWaveSiteFile(const std::filesystem::path& path) {
  WaveSiteLoad load;
  std::optional<std::string> text = jsonread::ReadFile(path, load.errors);
  // A file that cannot be read returns the errors from ReadFile and no data, in the same form as a
  // file with mistakes in it.
  if (!text) return load;
  return ParseWaveSite(*text, path.string());
}

// The names are the ones StartArea accepts for kind, so the two lists have to change together.
std::string_view ToString(StartPointType kind) {
  switch (kind) {
    case StartPointType::Transform: return "Transform";
    case StartPointType::Box: return "Box";
    case StartPointType::Sphere: return "Sphere";
  }
  // Reached only by a value outside the enum. The switch has no default label, so compilers can
  // warn when a new kind lacks its case.
  return "?";
}

// Uses the same names that Spawner reads from the file, with "?" for a value outside the enum.
std::string_view ToString(SpawnerType kind) {
  switch (kind) {
    case SpawnerType::PerWaveCustom: return "PerWaveCustom";
    case SpawnerType::PerWaveRandomPool: return "PerWaveRandomPool";
    case SpawnerType::TimedSpawner: return "TimedSpawner";
  }
  return "?";
}

}  // namespace robo::game

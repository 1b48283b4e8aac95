#include "game/WaveSiteFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/physics/Navigation.h"

namespace robo::game {

using nlohmann::json;
using platform::Vector3;

namespace {

constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
// Problems listed per document; the rest are counted in one line.
constexpr std::size_t kMaxListedProblems = 50;

// A name from the document, cut for a message.
std::string Cut(const std::string& name) { return name.size() > 40 ? name.substr(0, 37) + "..." : name; }
std::string Quoted(const std::string& name) { return "\"" + Cut(name) + "\""; }

// A short picture of a value for a message. Containers are described rather than
// printed, so a deeply nested value is never walked.
std::string Shown(const json& j) {
  std::string s;
  if (j.is_object()) {
    s = j.empty() ? "{}" : "an object";
  } else if (j.is_array()) {
    const bool flat = j.size() <= 8 && std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_primitive(); });
    s = flat ? j.dump() : "a list of " + std::to_string(j.size()) + " entries";
  } else {
    s = j.dump();
  }
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

std::string Number(double v) { return fmt::format("{:g}", v); }

// A place in the document: the value and its path.
struct Node {
  const json* value;
  std::string path;

  Node Field(std::string_view key) const {
    std::string p = path.empty() ? std::string(key) : path + "." + std::string(key);
    auto it = value->find(key);
    return Node{it == value->end() ? nullptr : &*it, std::move(p)};
  }
  Node Element(std::size_t i) const { return Node{&(*value)[i], path + "[" + std::to_string(i) + "]"}; }
  bool present() const { return value != nullptr; }
};

class Reader {
 public:
  Reader(std::string_view file, std::vector<std::string>& errors, std::vector<std::string>& warnings)
      : file_(file), errors_(errors), warnings_(warnings) {}

  void Error(const Node& n, const std::string& message) { ErrorAt(n.path, message); }
  // The path of a key that came from the document: long keys are cut, so a
  // message never grows with the size of the file.
  static std::string KeyPath(const std::string& path, const std::string& key) {
    const std::string shown = key.size() > 40 ? key.substr(0, 37) + "..." : key;
    return path.empty() ? shown : path + "." + shown;
  }
  void ErrorAt(const std::string& path, const std::string& message) {
    ++errorCount_;
    if (errors_.size() < kMaxListedProblems)
      errors_.push_back(fmt::format("{}: {}: {}", file_, path.empty() ? "(top level)" : path, message));
  }
  void Warn(const std::string& path, const std::string& message) {
    ++warningCount_;
    if (warnings_.size() < kMaxListedProblems)
      warnings_.push_back(fmt::format("{}: {}: {}", file_, path.empty() ? "(top level)" : path, message));
  }
  std::size_t errorCount() const { return errorCount_; }

  // Closes the lists: what went beyond the listed problems is counted in one line.
  void Finish() {
    if (errorCount_ > errors_.size())
      errors_.push_back(fmt::format("{}: ... and {} more problems not listed", file_, errorCount_ - errors_.size()));
    if (warningCount_ > warnings_.size())
      warnings_.push_back(
          fmt::format("{}: ... and {} more warnings not listed", file_, warningCount_ - warnings_.size()));
  }

  // An object whose keys all come from `allowed`.
  bool Object(const Node& n, std::initializer_list<std::string_view> allowed) {
    if (!n.value->is_object()) {
      Error(n, "must be an object (got " + Shown(*n.value) + ")");
      return false;
    }
    for (auto it = n.value->begin(); it != n.value->end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
        std::string known;
        for (std::string_view a : allowed) known += (known.empty() ? "" : ", ") + std::string(a);
        ErrorAt(KeyPath(n.path, it.key()), "is not a known field here (known: " + known + ")");
      }
    }
    return true;
  }

  // An array of `min` to `max` elements; false (reported) otherwise or when absent and required.
  bool Array(const Node& n, std::size_t min, std::size_t max) {
    if (!n.present()) {
      Error(n, "is missing");
      return false;
    }
    if (!n.value->is_array()) {
      Error(n, "must be a list (got " + Shown(*n.value) + ")");
      return false;
    }
    const std::size_t size = n.value->size();
    if (size < min || size > max) {
      Error(n, min == max ? fmt::format("must list exactly {} entries (got {})", min, size)
                          : fmt::format("must list {} to {} entries (got {})", min, max, size));
      return false;
    }
    return true;
  }

  std::optional<long long> Int(const Node& n, long long min, long long max, std::optional<long long> fallback) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    const json& j = *n.value;
    long long v = 0;
    bool ok = false;
    if (j.is_number_integer()) {
      if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        ok = u <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
        v = ok ? static_cast<long long>(u) : 0;
      } else {
        v = j.get<long long>();
        ok = true;
      }
    }
    if (!ok || v < min || v > max) {
      Error(n, fmt::format("must be a whole number from {} to {} (got {})", min, max, Shown(j)));
      return std::nullopt;
    }
    return v;
  }

  std::optional<float> Float(const Node& n, double min, double max, std::optional<float> fallback,
                             bool minExclusive = false) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    const json& j = *n.value;
    const double v = j.is_number() ? j.get<double>() : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(v) || v < min || v > max || (minExclusive && v == min)) {
      Error(n, fmt::format("must be a number {} {} and at most {} (got {})", minExclusive ? "above" : "of at least",
                           Number(min), Number(max), Shown(j)));
      return std::nullopt;
    }
    // The game keeps 32-bit floats: a value that passes as a double but rounds to
    // the bound (1e-308 becomes 0) would silently run as something else.
    const float f = static_cast<float>(v);
    if (minExclusive && !(static_cast<double>(f) > min)) {
      Error(n, fmt::format("is too close to {} to be kept as a 32-bit float (got {}); use a value of at least {:g}",
                           Number(min), Shown(j), std::max(min * (1 + 1e-6), 1e-6)));
      return std::nullopt;
    }
    return f;
  }

  std::optional<bool> Bool(const Node& n, bool fallback) {
    if (!n.present()) return fallback;
    if (!n.value->is_boolean()) {
      Error(n, "must be true or false (got " + Shown(*n.value) + ")");
      return std::nullopt;
    }
    return n.value->get<bool>();
  }

  std::optional<std::string> Text(const Node& n, std::optional<std::string> fallback) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    if (!n.value->is_string() || n.value->get_ref<const std::string&>().empty()) {
      Error(n, "must be a non-empty text (got " + Shown(*n.value) + ")");
      return std::nullopt;
    }
    return n.value->get<std::string>();
  }

  // Three numbers, each in [min, max].
  std::optional<Vector3> Vec3(const Node& n, double min, double max, std::optional<Vector3> fallback) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    const json& j = *n.value;
    bool ok = j.is_array() && j.size() == 3;
    float xyz[3] = {0, 0, 0};
    for (std::size_t i = 0; ok && i < 3; ++i) {
      const double v = j[i].is_number() ? j[i].get<double>() : std::numeric_limits<double>::quiet_NaN();
      ok = std::isfinite(v) && v >= min && v <= max;
      xyz[i] = static_cast<float>(v);
    }
    if (!ok) {
      Error(n, fmt::format("must be a list of three numbers [x, y, z], each from {} to {} (got {})", Number(min),
                           Number(max), Shown(j)));
      return std::nullopt;
    }
    return Vector3{xyz[0], xyz[1], xyz[2]};
  }

  template <class E>
  std::optional<E> Enum(const Node& n, std::initializer_list<std::pair<std::string_view, E>> names,
                        std::optional<E> fallback) {
    if (!n.present()) {
      if (!fallback) Error(n, "is missing");
      return fallback;
    }
    if (n.value->is_string()) {
      const std::string& s = n.value->get_ref<const std::string&>();
      for (const auto& [name, value] : names)
        if (name == s) return value;
    }
    std::string known;
    for (const auto& [name, value] : names) known += (known.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    Error(n, "must be one of " + known + " (got " + Shown(*n.value) + ")");
    return std::nullopt;
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
  std::vector<std::string>& warnings_;
  std::size_t errorCount_ = 0;
  std::size_t warningCount_ = 0;
};

constexpr double kWorld = 100000.0;  // coordinates stay within +-100 km

// Walks the document as the reader sees it and reports every key that repeats
// a key of the same object, with the object's path.
class RepeatedKeyFinder final : public nlohmann::json_sax<json> {
 public:
  explicit RepeatedKeyFinder(Reader& r) : r_(r) {}

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    frames_.push_back(Frame{true, {}, {}, 0});
    return true;
  }
  bool key(string_t& k) override {
    Frame& f = frames_.back();
    if (!f.keys.insert(k).second)
      r_.ErrorAt(Reader::KeyPath(PathOf(frames_.size() - 1), k),
                 "appears twice in the same object (only the last would be kept); remove one");
    f.key = k;
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    return Value();
  }
  bool start_array(std::size_t) override {
    frames_.push_back(Frame{false, {}, {}, 0});
    return true;
  }
  bool end_array() override {
    frames_.pop_back();
    return Value();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    bool object;
    std::set<std::string> keys;
    std::string key;
    std::size_t index;
  };
  bool Value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return true;
  }
  // The path of the value held by frame `depth`.
  std::string PathOf(std::size_t depth) const {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) {
      const Frame& parent = frames_[i];
      path = parent.object ? Reader::KeyPath(path, parent.key) : path + "[" + std::to_string(parent.index) + "]";
    }
    return path;
  }

  Reader& r_;
  std::vector<Frame> frames_;
};

class Parser {
 public:
  Parser(std::string_view file, std::vector<std::string>& errors, std::vector<std::string>& warnings)
      : r_(file, errors, warnings) {}

  // Keys that appear twice in one object: the JSON reader keeps only the last,
  // which silently drops what the designer wrote first.
  void RepeatedKeys(std::string_view text) {
    RepeatedKeyFinder finder(r_);
    json::sax_parse(text.begin(), text.end(), &finder);
  }

  void Finish() { r_.Finish(); }

  // What a valid description allows but is almost certainly a mistake.
  void Warnings(const WaveSiteData& data) {
    for (std::size_t i = 0; i < data.schedule.size(); ++i) {
      const int wave = data.schedule[i].wave;
      if (wave < 0) continue;
      std::string missing;
      for (const SiteData& site : data.sites) {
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

    const double perFrame = 1.0 / static_cast<double>(data.frameSeconds);
    for (std::size_t i = 0; i < data.sites.size(); ++i) {
      const double rate = data.sites[i].spawner.spawnRate;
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
    const std::size_t before = r_.errorCount();
    data.seed = static_cast<std::uint64_t>(
        r_.Int(top.Field("seed"), 0, std::numeric_limits<long long>::max(), 1).value_or(1));
    data.seconds = r_.Float(top.Field("seconds"), 0, 3600, std::nullopt, true).value_or(0);
    data.frameSeconds = r_.Float(top.Field("frameSeconds"), 0.001, 1, 0.05f).value_or(0.05f);
    OptionalText(top.Field("description"));
    Templates(top.Field("templates"), data);
    Sites(top.Field("sites"), data);
    Navigation(top.Field("navigation"), data);
    Schedule(top.Field("schedule"), data);
    if (r_.errorCount() != before) return std::nullopt;
    return data;
  }

 private:
  void OptionalText(const Node& n) {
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
      if (!u.name.empty()) {
        auto same = std::find_if(data.templates.begin(), data.templates.end(),
                                 [&](const UnitTemplateData& o) { return o.name == u.name; });
        if (same != data.templates.end()) r_.Error(t.Field("name"), "repeats the template name " + Quoted(u.name));
      }
      data.templates.push_back(u);
    }
  }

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
      site.name = r_.Text(s.Field("name"), "Site " + std::to_string(i + 1)).value_or("");
      if (site.name.find('/') != std::string::npos) r_.Error(s.Field("name"), "must not contain \"/\"");
      for (const SiteData& other : data.sites)
        if (other.name == site.name) r_.Error(s.Field("name"), "repeats the site name " + Quoted(site.name));
      OptionalText(s.Field("description"));
      StartArea(s.Field("startArea"), site.startArea);
      Spawner(s.Field("spawner"), data, site.spawner);
      EndPoints(s.Field("endPoints"), data, site.endPoints);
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
    area.picker = r_.Enum<StartPointPickerType>(n.Field("picker"),
                                                {{"InOrder", StartPointPickerType::InOrder},
                                                 {"RandomGuaranteed", StartPointPickerType::RandomGuaranteed},
                                                 {"Random", StartPointPickerType::Random},
                                                 {"ReverseOrder", StartPointPickerType::ReverseOrder}},
                                                StartPointPickerType::InOrder)
                      .value_or(StartPointPickerType::InOrder);
    if (!kind) return;
    area.kind = *kind;
    if (n.Field("setOneAxisToMinimum").present() && area.kind != StartPointType::Box)
      r_.Error(n.Field("setOneAxisToMinimum"), "applies to Box start areas only");
    area.setOneAxisToMinimum = r_.Bool(n.Field("setOneAxisToMinimum"), true).value_or(true);
    Node entries = n.Field("entries");
    if (!r_.Array(entries, 1, 100)) return;
    for (std::size_t i = 0; i < entries.value->size(); ++i) {
      Node e = entries.Element(i);
      StartEntryData entry;
      if (area.kind == StartPointType::Transform) {
        if (!r_.Object(e, {"position"})) continue;
      } else if (area.kind == StartPointType::Box) {
        if (!r_.Object(e, {"position", "size", "minDistanceFromCenter"})) continue;
        entry.size = r_.Vec3(e.Field("size"), 0, 10000, std::nullopt).value_or(Vector3{});
        entry.minDistanceFromCenter =
            r_.Vec3(e.Field("minDistanceFromCenter"), 0, 10000, Vector3{}).value_or(Vector3{});
        const Vector3 s = entry.size, m = entry.minDistanceFromCenter;
        if (m.x > s.x || m.y > s.y || m.z > s.z)
          r_.Error(e.Field("minDistanceFromCenter"), "must not exceed size on any axis");
      } else {
        if (!r_.Object(e, {"position", "radius", "minDistanceFromCenter"})) continue;
        entry.radius = r_.Float(e.Field("radius"), 0, 10000, std::nullopt).value_or(0);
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

    if (spawner.kind == SpawnerType::TimedSpawner) {
      spawner.maxTime = r_.Float(n.Field("maxTime"), 0, 3600, std::nullopt).value_or(0);
      Node enemies = n.Field("enemies");
      if (!r_.Array(enemies, 1, 100)) return;
      bool anyWeight = false;
      for (std::size_t i = 0; i < enemies.value->size(); ++i) {
        Node e = enemies.Element(i);
        if (!r_.Object(e, {"template", "groupSize", "weight"})) continue;
        EnemyEntryData entry;
        entry.templateIndex = TemplateRef(e.Field("template"), data).value_or(0);
        entry.groupSize = static_cast<int>(r_.Int(e.Field("groupSize"), 1, 1000, 1).value_or(1));
        entry.weight = static_cast<int>(r_.Int(e.Field("weight"), 0, 1000000, 1).value_or(1));
        anyWeight = anyWeight || entry.weight > 0;
        spawner.enemies.push_back(entry);
      }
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
    spawner.maxTimeForNextDeployment =
        r_.Float(n.Field("maxTimeForNextDeployment"), 0, 3600, spawner.minTimeForNextDeployment).value_or(0);
    if (spawner.maxTimeForNextDeployment < spawner.minTimeForNextDeployment)
      r_.Error(n.Field("maxTimeForNextDeployment"),
               "must not be below minTimeForNextDeployment (" + Number(spawner.minTimeForNextDeployment) + ")");
    spawner.autoDeploy = r_.Bool(n.Field("autoDeploy"), true).value_or(true);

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
      if (r_.Array(enemies, pool ? 1 : 0, 100)) {
        for (std::size_t i = 0; i < enemies.value->size(); ++i) {
          Node e = enemies.Element(i);
          if (!(pool ? r_.Object(e, {"template", "groupSize"}) : r_.Object(e, {"template", "amount", "groupSize"})))
            continue;
          EnemyEntryData entry;
          entry.templateIndex = TemplateRef(e.Field("template"), data).value_or(0);
          if (pool) {
            entry.groupSize = static_cast<int>(r_.Int(e.Field("groupSize"), 1, wave.poolSize, 1).value_or(1));
          } else {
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
    if (!n.present()) {
      AutoGrid(data);
      return;
    }
    if (!r_.Object(n, {"origin", "cellSize", "width", "depth", "blocked"})) return;
    nav.origin = r_.Vec3(n.Field("origin"), -kWorld, kWorld, std::nullopt).value_or(Vector3{});
    nav.cellSize = r_.Float(n.Field("cellSize"), 0.05, 100, 1.0f).value_or(1);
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
        if (from && to) nav.blocked.emplace_back(*from, *to);
      }
    }
  }

  // End points that no unit can reach, and start entries from which no unit can
  // walk: off the grid, on blocked ground, or walled in. Reachability is decided
  // from the middle of each start entry, on the same grid the run uses.
  void NavigationWarnings(const WaveSiteData& data) {
    const NavigationData& nav = data.navigation;
    platform::NavGrid grid(nav.origin, nav.cellSize, nav.width, nav.depth);
    for (const auto& [from, to] : nav.blocked) grid.SetBlockedArea(from, to);
    const std::vector<int> region = Regions(grid);
    // The walkable region of a point; -1 off the grid, -2 on blocked ground.
    auto regionOf = [&](Vector3 p) {
      int x = 0, z = 0;
      if (!grid.CellOf(p, x, z)) return -1;
      const int r = region[static_cast<std::size_t>(z) * static_cast<std::size_t>(grid.width()) +
                           static_cast<std::size_t>(x)];
      return r < 0 ? -2 : r;
    };
    for (std::size_t i = 0; i < data.sites.size(); ++i) {
      const SiteData& site = data.sites[i];
      if (!site.endPoints.enabled) continue;
      std::vector<int> startRegions;
      for (std::size_t j = 0; j < site.startArea.entries.size(); ++j) {
        const int r = regionOf(site.startArea.entries[j].position);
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
    const int w = grid.width(), d = grid.depth();
    std::vector<int> region(static_cast<std::size_t>(w) * static_cast<std::size_t>(d), -1);
    std::vector<int> stack;
    int next = 0;
    for (int start = 0; start < w * d; ++start) {
      if (region[static_cast<std::size_t>(start)] != -1 || !grid.IsWalkable(start % w, start / w)) continue;
      region[static_cast<std::size_t>(start)] = next;
      stack.push_back(start);
      while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        const int cx = c % w, cz = c / w;
        const int nx[4] = {cx - 1, cx + 1, cx, cx}, nz[4] = {cz, cz, cz - 1, cz + 1};
        for (int n = 0; n < 4; ++n) {
          if (!grid.InGrid(nx[n], nz[n]) || !grid.IsWalkable(nx[n], nz[n])) continue;
          const std::size_t cell = static_cast<std::size_t>(nz[n]) * static_cast<std::size_t>(w) +
                                   static_cast<std::size_t>(nx[n]);
          if (region[cell] != -1) continue;
          region[cell] = next;
          stack.push_back(static_cast<int>(cell));
        }
      }
      ++next;
    }
    return region;
  }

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
      for (const StartEntryData& e : site.startArea.entries)
        add(e.position, std::max({e.size.x * 0.5f, e.size.z * 0.5f, e.radius}));
      for (const EndPointData& p : site.endPoints.points) add(p.position, 0);
    }
    if (!any) add({0, 0, 0}, 10);
    const float margin = 5.0f;
    NavigationData& nav = data.navigation;
    nav.cellSize = 1.0f;
    nav.origin = {std::floor(minX - margin), 0.0f, std::floor(minZ - margin)};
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
      entry.wave = static_cast<int>(r_.Int(e.Field("wave"), -1, 99, -1).value_or(-1));
      data.schedule.push_back(entry);
    }
  }

  Reader r_;
  std::string firstUnknownTemplate_;
};

// 1-based line and column of a byte offset.
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

}  // namespace

WaveSiteLoad ParseWaveSite(std::string_view text, std::string_view fileName) {
  WaveSiteLoad load;
  json root;
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // The library counts the offending byte from 1.
    const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    auto [line, column] = LineAndColumn(text, at);
    // The library's text after its own position: what it expected and what it read.
    const std::string what = e.what();
    const auto column_at = what.find("column");
    const auto colon = column_at == std::string::npos ? std::string::npos : what.find(": ", column_at);
    std::string detail;
    for (char ch : colon == std::string::npos ? what : what.substr(colon + 2))
      detail += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
    load.errors.push_back(fmt::format("{}:{}:{}: not valid JSON ({})", fileName, line, column, detail));
    return load;
  } catch (const json::exception& e) {
    // A number beyond the range of a double, for example; the library gives no position.
    const std::string what = e.what();
    const auto bracket = what.find("] ");
    load.errors.push_back(fmt::format("{}: not valid JSON ({})", fileName,
                                      bracket == std::string::npos ? what : what.substr(bracket + 2)));
    return load;
  }
  try {
    Parser parser(fileName, load.errors, load.warnings);
    parser.RepeatedKeys(text);
    load.data = parser.Document(root);
    if (load.data && load.errors.empty()) parser.Warnings(*load.data);
    parser.Finish();
  } catch (const std::exception& e) {
    // The checks above read only what they have tested; this is a last guard.
    load.errors.push_back(fmt::format("{}: could not be read: {}", fileName, e.what()));
    load.data.reset();
  }
  if (!load.errors.empty()) load.data.reset();
  return load;
}

WaveSiteLoad LoadWaveSiteFile(const std::filesystem::path& path) {
  WaveSiteLoad load;
  const std::string name = path.string();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    load.errors.push_back(name + ": no such file");
    return load;
  }
  if (!std::filesystem::is_regular_file(status)) {
    load.errors.push_back(name + ": is not a regular file");
    return load;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) {
    load.errors.push_back(name + ": is larger than 4 MiB");
    return load;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    load.errors.push_back(name + ": cannot be read (" + std::strerror(errno) + ")");
    return load;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return ParseWaveSite(buffer.str(), name);
}

std::string_view ToString(StartPointType kind) {
  switch (kind) {
    case StartPointType::Transform: return "Transform";
    case StartPointType::Box: return "Box";
    case StartPointType::Sphere: return "Sphere";
  }
  return "?";
}

std::string_view ToString(SpawnerType kind) {
  switch (kind) {
    case SpawnerType::PerWaveCustom: return "PerWaveCustom";
    case SpawnerType::PerWaveRandomPool: return "PerWaveRandomPool";
    case SpawnerType::TimedSpawner: return "TimedSpawner";
  }
  return "?";
}

}  // namespace robo::game

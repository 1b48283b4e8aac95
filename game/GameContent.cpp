/*
 * Parses game.json into a GameContent, or returns nothing and leaves one line per problem in the
 * caller's error list. ParseGameContent runs a ContentParser over the JSON tree; its methods each
 * fill one section and put a placeholder where a field fails, so that a single run can report many
 * mistakes. Success is judged by whether the error list has grown, never by the values themselves.
 * Enemy kinds are read before levels because placed enemies and wave templates are resolved by
 * name to indexes into that list. A level is cross-checked against its navigation grid and kill
 * target only once its own fields have been read without error.
 */
#include "game/GameContent.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "game/Game.h"
#include "game/JsonReader.h"

namespace robo::game {

using jsonread::json;
using jsonread::Node;
using jsonread::Reader;
using platform::Vector3;

namespace {

constexpr double kArena = 10000.0;  // coordinates stay within +-10 km
// Small enough for a 32-bit int, which is what makes the casts from the reader's integer to int
// lossless.
constexpr long long kMaxAmount = 1000000;
// Used only to judge whether a level's killTarget can be reached; it must agree with what an enemy
// kill is worth in play.
constexpr int kPointsPerKill = 500;

const char* const kRequiredSounds[] = {"BtnClick", "LevelComplete", "BG"};

// "ca-app-pub-" + 16 digits + `separator` + 10 digits.
bool IsAdId(const std::string& s, char separator) {
  // The prefix has 11 characters, so a valid id has exactly 11 + 16 + 1 + 10 = 38. Checking the
  // length first keeps every index in the loop inside the string.
  static const std::string prefix = "ca-app-pub-";
  if (s.size() != prefix.size() + 16 + 1 + 10 || s.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = 0; i < s.size() - prefix.size(); ++i) {
    const char c = s[prefix.size() + i];
    // Here i counts from the end of the prefix: 0 to 15 are the first digit group, 16 is the
    // separator and 17 to 26 are the second group.
    if (i == 16 ? c != separator : !std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// An https address without spaces or control characters: the only kind the game
// hands to the system's browser.
bool IsWebAddress(const std::string& s) {
  static const std::string scheme = "https://";
  // The scheme alone is refused, since at least one character must follow it.
  if (s.size() <= scheme.size() || s.size() > 2000 || s.compare(0, scheme.size(), scheme) != 0) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    // Without the cast, bytes above 0x7f would be negative where char is signed and would fail the
    // comparison with 0x20. With it, non-ASCII UTF-8 text is accepted.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7f;
  });
}

// A relative path inside the content folder: no absolute path, no "..", no
// backslashes, no empty parts, ending in ".json".
bool IsContentPath(const std::string& s) {
  if (s.empty() || s.size() > 200 || s.front() == '/' || s.find('\\') != std::string::npos) return false;
  // At least one character must come before the extension, so ".json" on its own is refused.
  if (s.size() < 6 || s.compare(s.size() - 5, 5, ".json") != 0) return false;
  std::size_t start = 0;
  // Walks the parts between slashes. For "waves/a.json" the first pass takes "waves" and moves
  // start to 6, the second takes "a.json" and moves start to 13, past the size of 12, which ends
  // the loop. "a//b.json" yields an empty part and is refused.
  while (start <= s.size()) {
    const std::size_t end = std::min(s.find('/', start), s.size());
    const std::string part = s.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (!std::all_of(part.begin(), part.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
        }))
      return false;
    start = end + 1;
  }
  return true;
}

// Holds the state of one parse: the reader that checks and reports single fields, the content
// folder against which wave files are resolved, and the error list. The reader is given the same
// list, so comparing its size before and after a step shows whether anything in between was
// reported.
class ContentParser {
 public:
  ContentParser(std::string_view file, const std::filesystem::path& dir, std::vector<std::string>& errors)
      : r_(file, errors), dir_(dir), errors_(errors) {}

  // Keys repeated in one object: the JSON reader keeps only the last, silently
  // dropping what was written first.
  void RepeatedKeys(std::string_view text) { jsonread::ReportRepeatedKeys(text, r_); }
  void Finish() { r_.Finish(); }

  std::optional<GameContent> Document(const json& root) {
    Node top{&root, ""};
    if (!r_.Object(top, {"description", "playerHealth", "transformWait", "settings", "sounds", "robots", "cars",
                         "bats", "modes", "dailyPrizes", "enemyKinds", "levels"}))
      return std::nullopt;
    // Only errors added from here on count for this method. Repeated keys are reported earlier,
    // and ParseGameContent accounts for those with its own count.
    const std::size_t before = errors_.size();
    GameContent c;
    if (top.Field("description").present()) r_.Text(top.Field("description"), std::nullopt);
    // The value_or figure here and in the methods below stands in for a field that could not be
    // read, so parsing can go on. It never reaches a caller, because content with a reported error
    // is dropped.
    c.playerHealth = r_.Float(top.Field("playerHealth"), 0, 1e6, std::nullopt, true).value_or(100);
    c.transformWait = r_.Float(top.Field("transformWait"), 0, 10, 0.2f).value_or(0.2f);
    Settings(top.Field("settings"), c.settings);
    Sounds(top.Field("sounds"), c.sounds);
    Characters(top.Field("robots"), c.robots);
    Characters(top.Field("cars"), c.cars);
    Characters(top.Field("bats"), c.bats);
    Modes(top.Field("modes"), c.modes);
    DailyPrizes(top.Field("dailyPrizes"), c.dailyPrizes);
    EnemyKinds(top.Field("enemyKinds"), c.enemyKinds);
    // Must come after EnemyKinds: KindRef and Waves search c.enemyKinds, and with an empty list
    // every enemy name would be reported as unknown.
    Levels(top.Field("levels"), c);
    if (errors_.size() != before) return std::nullopt;
    return c;
  }

 private:
  std::string RequiredText(const Node& n) { return r_.Text(n, std::nullopt).value_or(""); }

  // A text that also names a scene object, so it must not contain the path separator.
  std::string ObjectName(const Node& n) {
    // A failed read gives an empty name, which holds no slash and so causes no second error.
    std::string name = RequiredText(n);
    if (name.find('/') != std::string::npos) r_.Error(n, "must not contain \"/\" (it names a scene object)");
    return name;
  }

  void Settings(const Node& n, GameSettings& s) {
    if (!n.present()) {
      r_.Error(n, "is missing");
      return;
    }
    if (!r_.Object(n, {"applicationId", "adUnits", "crossPromotion", "developerPage", "gamePage"})) return;
    AdSettings& ads = s.ads;
    Node app = n.Field("applicationId");
    if (auto id = r_.Text(app, std::nullopt)) {
      // An application id has "~" between its digit groups and an ad unit id has "/", so swapping
      // the two kinds is caught here and below.
      if (IsAdId(*id, '~'))
        ads.applicationId = *id;
      else
        r_.Error(app, "must be an application id \"ca-app-pub-\" + 16 digits + \"~\" + 10 digits (got \"" + *id + "\")");
    }
    Node units = n.Field("adUnits");
    if (!units.present()) {
      r_.Error(units, "is missing");
    } else if (r_.Object(units, {"A", "B", "C", "D", "E", "F", "G"})) {
      // The two arrays run in parallel: names[i] is the key whose id is stored through fields[i].
      // A new unit needs an entry in both, in the key list above and in the loop bound.
      std::string* fields[] = {&ads.adUnitA, &ads.adUnitB, &ads.adUnitC, &ads.adUnitD,
                               &ads.adUnitE, &ads.adUnitF, &ads.adUnitG};
      const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
      for (int i = 0; i < 7; ++i) {
        Node u = units.Field(names[i]);
        if (auto id = r_.Text(u, std::nullopt)) {
          if (IsAdId(*id, '/'))
            *fields[i] = *id;
          else
            r_.Error(u, "must be an ad unit id \"ca-app-pub-\" + 16 digits + \"/\" + 10 digits (got \"" + *id + "\")");
        }
      }
    }
    Node promo = n.Field("crossPromotion");
    // Exactly three addresses are required, which keeps the index within crossPromotionAddresses.
    if (r_.Array(promo, 3, 3))
      for (std::size_t i = 0; i < 3; ++i) Address(promo.Element(i), ads.crossPromotionAddresses[i]);
    Address(n.Field("developerPage"), s.developerPageUrl);
    Address(n.Field("gamePage"), s.gamePageUrl);
  }

  void Address(const Node& n, std::string& out) {
    // On failure the output keeps its earlier value, and the reader has already said why, so
    // nothing is added here.
    auto text = r_.Text(n, std::nullopt);
    if (!text) return;
    if (IsWebAddress(*text))
      out = *text;
    else
      r_.Error(n, "must be an https:// address without spaces (got " + jsonread::Shown(*n.value) + ")");
  }

  void Sounds(const Node& n, std::vector<SoundContent>& sounds) {
    if (!r_.Array(n, 1, 64)) return;
    for (std::size_t i = 0; i < n.value->size(); ++i) {
      Node e = n.Element(i);
      if (!r_.Object(e, {"name", "clip", "length", "volume", "pitch", "loop"})) continue;
      SoundContent s;
      s.name = RequiredText(e.Field("name"));
      s.clip = RequiredText(e.Field("clip"));
      s.lengthSeconds = r_.Float(e.Field("length"), 0, 3600, std::nullopt, true).value_or(1);
      s.volume = r_.Float(e.Field("volume"), 0, 1, 1.0f).value_or(1);
      s.pitch = r_.Float(e.Field("pitch"), 0, 3, 1.0f, true).value_or(1);
      s.loop = r_.Bool(e.Field("loop"), false).value_or(false);
      // Compares with the entries already accepted, so the error lands on the later of two equal
      // names. Empty names are left out because they come from a failed read; two of those would
      // otherwise be reported as repeats of each other.
      for (const SoundContent& other : sounds)
        if (!s.name.empty() && other.name == s.name)
          r_.Error(e.Field("name"), "repeats the sound name \"" + s.name + "\" (only the first would ever play)");
      sounds.push_back(std::move(s));
    }
    // Runs after the whole table is read. An entry that was skipped above is not in the list, so
    // its name may be reported as absent here as well.
    for (const char* required : kRequiredSounds)
      if (std::none_of(sounds.begin(), sounds.end(), [&](const SoundContent& s) { return s.name == required; }))
        r_.Error(n, fmt::format("has no sound named \"{}\"", required));
  }

  void Characters(const Node& n, std::vector<CharacterContent>& out) {
    // The count must be exactly kCharactersPerKind, because the GamePlay scene indexes all three
    // character lists with the same id from 0 to 2.
    if (!r_.Array(n, kCharactersPerKind, kCharactersPerKind)) return;
    for (std::size_t i = 0; i < n.value->size(); ++i) {
      Node e = n.Element(i);
      if (!r_.Object(e, {"name", "power", "range", "reload", "damage", "price"})) continue;
      CharacterContent ch;
      ch.characterName = ObjectName(e.Field("name"));
      ch.power = r_.Float(e.Field("power"), 0, 1, std::nullopt).value_or(0);
      ch.range = r_.Float(e.Field("range"), 0, 1, std::nullopt).value_or(0);
      ch.reload = r_.Float(e.Field("reload"), 0, 1, std::nullopt).value_or(0);
      ch.damage = r_.Float(e.Field("damage"), 0, 1, std::nullopt).value_or(0);
      ch.Price = static_cast<int>(r_.Int(e.Field("price"), 0, kMaxAmount, std::nullopt).value_or(0));
      // A price that failed to read is 0 by now, so this reports only a price that was really
      // given.
      if (i == 0 && ch.Price != 0)
        r_.Error(e.Field("price"), fmt::format("must be 0: character 0 is always unlocked (got {})", ch.Price));
      out.push_back(std::move(ch));
    }
  }

  void Modes(const Node& n, std::vector<std::string>& modes) {
    if (!r_.Array(n, 1, 8)) return;
    for (std::size_t i = 0; i < n.value->size(); ++i) modes.push_back(ObjectName(n.Element(i)));
  }

  void DailyPrizes(const Node& n, std::vector<DailyPrizeContent>& prizes) {
    if (!r_.Array(n, kDailyPrizeCount, kDailyPrizeCount)) return;
    for (std::size_t i = 0; i < n.value->size(); ++i) {
      Node e = n.Element(i);
      if (!r_.Object(e, {"amount", "unit", "image"})) continue;
      DailyPrizeContent p;
      p.amount = static_cast<int>(r_.Int(e.Field("amount"), 0, kMaxAmount, std::nullopt).value_or(0));
      p.unit = RequiredText(e.Field("unit"));
      p.image = RequiredText(e.Field("image"));
      prizes.push_back(std::move(p));
    }
  }

  void EnemyKinds(const Node& n, std::vector<EnemyKind>& kinds) {
    if (!r_.Array(n, 1, 32)) return;
    for (std::size_t i = 0; i < n.value->size(); ++i) {
      Node e = n.Element(i);
      if (!r_.Object(e, {"name", "health", "speed", "sightRange", "attackRange", "attackInterval"})) continue;
      EnemyKind k;
      k.name = RequiredText(e.Field("name"));
      // The number before value_or is the default for an absent field, and value_or covers a field
      // that is present but wrong. Both are 100 here.
      k.health = static_cast<int>(r_.Int(e.Field("health"), 1, kMaxAmount, 100).value_or(100));
      k.speed = r_.Float(e.Field("speed"), 0, 50, 3.5f, true).value_or(3.5f);
      k.sightRange = r_.Float(e.Field("sightRange"), 0, 1000, 25.0f, true).value_or(25);
      k.attackRange = r_.Float(e.Field("attackRange"), 0, 100, 2.5f, true).value_or(2.5f);
      k.attackInterval = r_.Float(e.Field("attackInterval"), 0.05, 60, 1.5f).value_or(1.5f);
      // Names must be unique because KindRef and Waves take the first match; a second kind of the
      // same name could never be chosen.
      for (const EnemyKind& other : kinds)
        if (!k.name.empty() && other.name == k.name)
          r_.Error(e.Field("name"), "repeats the enemy kind \"" + k.name + "\"");
      kinds.push_back(std::move(k));
    }
  }

  // Turns an enemy's kind name into its index in the list. On an unknown name the error lists the
  // valid ones, so kinds A and B give: known: "A", "B".
  std::optional<int> KindRef(const Node& n, const std::vector<EnemyKind>& kinds) {
    auto name = r_.Text(n, std::nullopt);
    if (!name) return std::nullopt;
    for (std::size_t i = 0; i < kinds.size(); ++i)
      if (kinds[i].name == *name) return static_cast<int>(i);
    std::string known;
    for (const EnemyKind& k : kinds) known += (known.empty() ? "\"" : ", \"") + k.name + "\"";
    r_.Error(n, "names no enemy kind (known: " + known + ")");
    return std::nullopt;
  }

  void Levels(const Node& n, GameContent& c) {
    if (!r_.Array(n, kLevelCount, kLevelCount)) return;
    for (std::size_t i = 0; i < n.value->size(); ++i) {
      Node e = n.Element(i);
      LevelContent level;
      if (r_.Object(e, {"objective", "spawnPoint", "killTarget", "coinReward", "enemies", "targets", "waves"}))
        Level(e, c, level);
      // Pushed even when the object was unusable, so that an index in c.levels stays the index of
      // the level in the JSON.
      c.levels.push_back(std::move(level));
    }
  }

  void Level(const Node& e, const GameContent& c, LevelContent& level) {
    // Taken before any field of this level is read, so that mistakes in other levels do not
    // suppress this level's cross-checks.
    const std::size_t before = errors_.size();
    level.objective = RequiredText(e.Field("objective"));
    level.spawnPoint = r_.Vec3(e.Field("spawnPoint"), -kArena, kArena, std::nullopt).value_or(Vector3{});
    level.killTarget = static_cast<int>(r_.Int(e.Field("killTarget"), 1, kMaxAmount, std::nullopt).value_or(1));
    level.coinReward = static_cast<int>(r_.Int(e.Field("coinReward"), 1, kMaxAmount, std::nullopt).value_or(1));
    Node enemies = e.Field("enemies");
    // The list may be absent, which gives a level with no placed enemies; targets work the same
    // way.
    if (enemies.present() && r_.Array(enemies, 0, 200)) {
      for (std::size_t k = 0; k < enemies.value->size(); ++k) {
        Node en = enemies.Element(k);
        if (!r_.Object(en, {"kind", "position"})) continue;
        EnemyPlacement p;
        // Index 0 is a placeholder for an unknown kind. It may not even exist when the kind list
        // is empty, but KindRef has then reported an error and the content is dropped.
        p.kind = KindRef(en.Field("kind"), c.enemyKinds).value_or(0);
        p.position = r_.Vec3(en.Field("position"), -kArena, kArena, std::nullopt).value_or(Vector3{});
        level.enemies.push_back(p);
      }
    }
    Node targets = e.Field("targets");
    if (targets.present() && r_.Array(targets, 0, 100)) {
      for (std::size_t k = 0; k < targets.value->size(); ++k) {
        Node t = targets.Element(k);
        if (!r_.Object(t, {"position", "hitPoints", "rewardPoints"})) continue;
        TargetPlacement p;
        p.position = r_.Vec3(t.Field("position"), -kArena, kArena, std::nullopt).value_or(Vector3{});
        p.hitPoints = static_cast<int>(r_.Int(t.Field("hitPoints"), 1, kMaxAmount, 100).value_or(100));
        p.rewardPoints = static_cast<int>(r_.Int(t.Field("rewardPoints"), 0, kMaxAmount, 500).value_or(500));
        level.targets.push_back(p);
      }
    }
    Waves(e.Field("waves"), c, level);
    // The checks below would compare placeholders, such as a spawn point at the origin or a kill
    // target of 1, and report misleading errors. Stopping here also means that no enemy was
    // skipped, so level.enemies[k] and JSON element k are the same enemy.
    if (errors_.size() != before) return;

    if (level.waves) {
      const NavigationData& nav = level.waves->navigation;
      auto onGrid = [&](Vector3 p) {
        // Converts a position to cell units; height is ignored. With origin.x 0, cellSize 2 and
        // width 10, x = 19 gives 9.5 and is inside, while x = 20 gives 10 and is outside, since
        // the far edge belongs to no cell.
        const float x = (p.x - nav.origin.x) / nav.cellSize, z = (p.z - nav.origin.z) / nav.cellSize;
        return x >= 0 && z >= 0 && x < static_cast<float>(nav.width) && z < static_cast<float>(nav.depth);
      };
      const std::string where = " lies outside the navigation grid of " + level.wavesFile;
      if (!onGrid(level.spawnPoint)) r_.Error(e.Field("spawnPoint"), "the spawn point" + where);
      for (std::size_t k = 0; k < level.enemies.size(); ++k)
        if (!onGrid(level.enemies[k].position))
          r_.Error(enemies.Element(k).Field("position"), "the enemy" + where);
    }

    // The kill points a level holds: 500 per enemy (placed or spawned) and each
    // target's reward. A target above that can never be reached.
    std::optional<long long> available = static_cast<long long>(level.enemies.size()) * kPointsPerKill;
    // Two enemies, one target worth 300 and a custom wave of 4 units make 1000 + 300 + 2000 =
    // 3300. A killTarget of 3300 passes and 3301 is an error. The sum is kept in long long because
    // each amount is multiplied by 500.
    for (const TargetPlacement& t : level.targets) *available += t.rewardPoints;
    if (level.waves) {
      for (const SiteData& site : level.waves->sites) {
        if (site.spawner.kind != SpawnerType::PerWaveCustom) {
          available.reset();  // the count of spawned units is not fixed in advance
          break;
        }
        for (const WaveData& w : site.spawner.waves)
          for (const EnemyEntryData& en : w.enemies) *available += static_cast<long long>(en.amount) * kPointsPerKill;
      }
    }
    // An empty value means that some site spawns an unfixed number of units, so no upper limit is
    // known and the target is accepted.
    if (available && *available < level.killTarget)
      r_.Error(e.Field("killTarget"),
               fmt::format("{} cannot be reached: the level's enemies, targets and waves are worth {} kill points",
                           level.killTarget, *available));
  }

  void Waves(const Node& n, const GameContent& c, LevelContent& level) {
    // A level without this field has no waves, and level.waves stays empty.
    if (!n.present()) return;
    auto path = r_.Text(n, std::nullopt);
    if (!path) return;
    if (!IsContentPath(*path)) {
      r_.Error(n, "must be a relative path inside the content folder ending in .json, made of letters, digits, "
                  "\"_\", \"-\", \".\" and \"/\" (got \"" + *path + "\")");
      return;
    }
    level.wavesFile = *path;
    const std::filesystem::path file = dir_ / *path;
    // Collected apart from errors_ so that the line naming the field in game.json can be written
    // first, with the wave file's own errors following it.
    std::vector<std::string> fileErrors;
    WaveSiteLoad load;
    if (auto text = jsonread::ReadFile(file, fileErrors)) load = ParseWaveSite(*text, file.string());
    fileErrors.insert(fileErrors.end(), load.errors.begin(), load.errors.end());
    if (!load.data) {
      r_.Error(n, "names a wave site that cannot be used (below)");
      errors_.insert(errors_.end(), fileErrors.begin(), fileErrors.end());
      return;
    }
    WaveSiteData& data = *load.data;
    for (std::size_t t = 0; t < data.templates.size(); ++t) {
      // Each template must share its name with an enemy kind, from which the scene takes health
      // and attack values. The indexes are pushed in template order, so waveTemplateKinds[t]
      // belongs to templates[t]. An unmatched template leaves the list short, but its error also
      // keeps the content from being returned.
      auto it = std::find_if(c.enemyKinds.begin(), c.enemyKinds.end(),
                             [&](const EnemyKind& k) { return k.name == data.templates[t].name; });
      if (it == c.enemyKinds.end())
        errors_.push_back(fmt::format("{}: templates[{}].name: \"{}\" is no enemy kind of the game", file.string(), t,
                                      data.templates[t].name));
      else
        level.waveTemplateKinds.push_back(static_cast<int>(it - c.enemyKinds.begin()));
    }
    for (std::size_t s = 0; s < data.sites.size(); ++s)
      if (data.sites[s].endPoints.enabled && data.sites[s].endPoints.removeOnArrival)
        errors_.push_back(fmt::format(
            "{}: sites[{}].endPoints.removeOnArrival: must be false in a level (units removed on arrival can never "
            "be killed)",
            file.string(), s));
    // Moved only after the loops above, which still read the sites and templates through the same
    // reference.
    level.waves = std::move(data);
  }

  Reader r_;
  std::filesystem::path dir_;
  std::vector<std::string>& errors_;
};

}  // namespace

std::optional<GameContent> ParseGameContent(std::string_view text, std::string_view fileName,
                                            const std::filesystem::path& dir, std::vector<std::string>& errors) {
  // The caller's list may already hold lines from elsewhere. Only growth from this point makes the
  // parse fail.
  const std::size_t before = errors.size();
  std::optional<json> root = jsonread::ParseText(text, fileName, errors);
  if (!root) return std::nullopt;
  std::optional<GameContent> content;
  try {
    ContentParser parser(fileName, dir, errors);
    // Works on the raw text because the parsed tree no longer shows that a key was repeated.
    parser.RepeatedKeys(text);
    content = parser.Document(*root);
    parser.Finish();
  } catch (const std::exception& e) {
    // The parser reads only what it has tested; this is a last guard.
    errors.push_back(fmt::format("{}: could not be read: {}", fileName, e.what()));
    content.reset();
  }
  // Document compares only its own errors, so a repeated key reported before it ran would
  // otherwise still let the content through.
  if (errors.size() != before) content.reset();
  return content;
}

// Reads game.json from the folder and passes the same folder on, so that wave file names resolve
// beside it. The full path serves as the file name in messages.
std::optional<GameContent> LoadGameContent(const std::filesystem::path& dir, std::vector<std::string>& errors) {
  const std::filesystem::path file = dir / "game.json";
  std::optional<std::string> text = jsonread::ReadFile(file, errors);
  if (!text) return std::nullopt;
  return ParseGameContent(*text, file.string(), dir, errors);
}

}  // namespace robo::game

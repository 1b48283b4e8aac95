// The game's content: the shipped content loads and is a real progression; every
// kind of bad content gets one message naming the file, the field's path and what
// is wrong, and yields no content.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/core/Random.h"

using nlohmann::json;
using namespace robo::game;

namespace {

// The shipped folder inside the source tree, reached through a macro set by the build. Tests only
// read from it; those that need other files write to a folder of their own.
const std::filesystem::path kContent = std::filesystem::path(ROBO_SOURCE_DIR) / "content";

// Reads the file again on each call, so every test edits a copy of its own and no edit reaches the
// next case.
json ShippedDocument() {
  std::ifstream in(kContent / "game.json");
  return json::parse(in);
}

// Parses an edited document under the fixed name game.json, while the wave files still come from
// the shipped folder. Each call also checks the parser's contract: content is returned exactly
// when no error is reported.
std::vector<std::string> Errors(const json& doc) {
  std::vector<std::string> errors;
  std::optional<GameContent> c = ParseGameContent(doc.dump(), "game.json", kContent, errors);
  EXPECT_EQ(c.has_value(), errors.empty());
  return errors;
}

// Puts each message on an indented line of its own, for failure output.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "  " + l + "\n";
  return s;
}

TEST(GameContentTest, ShippedContentLoadsAsAProgression) {
  std::vector<std::string> errors;
  std::optional<GameContent> c = LoadGameContent(kContent, errors);
  ASSERT_TRUE(c) << Joined(errors);
  // Stops the test on a wrong count, because the loops below index the levels up to 9.
  ASSERT_EQ(c->levels.size(), 10u);
  EXPECT_EQ(c->robots.size(), 3u);
  EXPECT_EQ(c->cars.size(), 3u);
  EXPECT_EQ(c->bats.size(), 3u);
  EXPECT_EQ(c->dailyPrizes.size(), 7u);
  // Starts at 1 to compare each level with the one before. Both values must rise strictly, so two
  // neighbours with equal rewards fail.
  for (std::size_t i = 1; i < c->levels.size(); ++i) {
    EXPECT_GT(c->levels[i].killTarget, c->levels[i - 1].killTarget) << "level " << i;
    EXPECT_GT(c->levels[i].coinReward, c->levels[i - 1].coinReward) << "level " << i;
  }
  // The first levels teach with placed enemies; the later ones bring waves.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(c->levels[i].waves) << "level " << i;
  for (std::size_t i = 4; i < 10; ++i) {
    // Must stop the test when there are no waves, because the next line dereferences them.
    ASSERT_TRUE(c->levels[i].waves) << "level " << i;
    // The two lists run in parallel, one enemy kind for each wave template.
    EXPECT_EQ(c->levels[i].waveTemplateKinds.size(), c->levels[i].waves->templates.size());
  }
  // Levels count from 0 here and from 1 in the file names, so index 4 goes with level05.
  EXPECT_EQ(c->levels[4].wavesFile, "waves/level05_outpost.json");
  EXPECT_EQ(c->robots[0].Price, 0);
  EXPECT_GT(c->robots[2].Price, c->robots[1].Price);
}

// Each case breaks a fresh copy of the shipped document in one way and compares a message word for
// word. Some messages list the known fields or enemy kinds, so adding one of those to the game
// means updating the expected text here as well.
TEST(GameContentTest, BadContentNamesFilePathAndProblem) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"not an object", [](json& d) { d = json::array(); }, "game.json: (top level): must be an object (got [])"},
      {"misspelt field", [](json& d) { d["level"] = 1; },
       "game.json: level: is not a known field here (known: description, playerHealth, transformWait, settings, "
       "sounds, robots, cars, bats, modes, dailyPrizes, enemyKinds, levels)"},
      {"kill target zero", [](json& d) { d["levels"][3]["killTarget"] = 0; },
       "game.json: levels[3].killTarget: must be a whole number from 1 to 1000000 (got 0)"},
      {"kill target a text", [](json& d) { d["levels"][3]["killTarget"] = "500"; },
       "game.json: levels[3].killTarget: must be a whole number from 1 to 1000000 (got \"500\")"},
      {"kill target out of reach", [](json& d) { d["levels"][0]["killTarget"] = 2500; },
       "game.json: levels[0].killTarget: 2500 cannot be reached: the level's enemies, targets and waves are worth "
       "2000 kill points"},
      {"nine levels", [](json& d) { d["levels"].erase(9); }, "game.json: levels: must list exactly 10 entries (got 9)"},
      {"objective missing", [](json& d) { d["levels"][2].erase("objective"); },
       "game.json: levels[2].objective: is missing"},
      {"coin reward negative", [](json& d) { d["levels"][1]["coinReward"] = -5; },
       "game.json: levels[1].coinReward: must be a whole number from 1 to 1000000 (got -5)"},
      {"unknown enemy kind", [](json& d) { d["levels"][1]["enemies"][0]["kind"] = "Dragon"; },
       "game.json: levels[1].enemies[0].kind: names no enemy kind (known: \"Grunt\", \"Brute\", \"Runner\")"},
      {"spawn point not a vector", [](json& d) { d["levels"][0]["spawnPoint"] = json::array({1, 2}); },
       "game.json: levels[0].spawnPoint: must be a list of three numbers [x, y, z], each from -10000 to 10000 (got "
       "[1,2])"},
      {"enemy off the wave grid", [](json& d) { d["levels"][5]["enemies"][0]["position"] = json::array({-60, 0, 0}); },
       "game.json: levels[5].enemies[0].position: the enemy lies outside the navigation grid of "
       "waves/level06_crossing.json"},
      {"target hit points zero", [](json& d) { d["levels"][0]["targets"][1]["hitPoints"] = 0; },
       "game.json: levels[0].targets[1].hitPoints: must be a whole number from 1 to 1000000 (got 0)"},
      {"waves path leaves the folder", [](json& d) { d["levels"][4]["waves"] = "../secret.json"; },
       "game.json: levels[4].waves: must be a relative path inside the content folder ending in .json, made of "
       "letters, digits, \"_\", \"-\", \".\" and \"/\" (got \"../secret.json\")"},
      {"waves path absolute", [](json& d) { d["levels"][4]["waves"] = "/etc/passwd.json"; },
       "game.json: levels[4].waves: must be a relative path inside the content folder ending in .json, made of "
       "letters, digits, \"_\", \"-\", \".\" and \"/\" (got \"/etc/passwd.json\")"},
      {"waves file absent", [](json& d) { d["levels"][4]["waves"] = "waves/no_such_level.json"; },
       "game.json: levels[4].waves: names a wave site that cannot be used (below)"},
      {"two robots", [](json& d) { d["robots"].erase(2); }, "game.json: robots: must list exactly 3 entries (got 2)"},
      {"stat above one", [](json& d) { d["cars"][1]["power"] = 1.5; },
       "game.json: cars[1].power: must be a number of at least 0 and at most 1 (got 1.5)"},
      {"free character priced", [](json& d) { d["bats"][0]["price"] = 100; },
       "game.json: bats[0].price: must be 0: character 0 is always unlocked (got 100)"},
      {"price negative", [](json& d) { d["bats"][2]["price"] = -1; },
       "game.json: bats[2].price: must be a whole number from 0 to 1000000 (got -1)"},
      {"click sound missing", [](json& d) { d["sounds"].erase(0); },
       "game.json: sounds: has no sound named \"BtnClick\""},
      {"sound repeated", [](json& d) { d["sounds"][1]["name"] = "BtnClick"; },
       "game.json: sounds[1].name: repeats the sound name \"BtnClick\" (only the first would ever play)"},
      {"volume too loud", [](json& d) { d["sounds"][2]["volume"] = 2; },
       "game.json: sounds[2].volume: must be a number of at least 0 and at most 1 (got 2)"},
      {"six daily prizes", [](json& d) { d["dailyPrizes"].erase(6); },
       "game.json: dailyPrizes: must list exactly 7 entries (got 6)"},
      {"prize unit empty", [](json& d) { d["dailyPrizes"][3]["unit"] = ""; },
       "game.json: dailyPrizes[3].unit: must be a non-empty text (got \"\")"},
      {"no modes", [](json& d) { d["modes"] = json::array(); }, "game.json: modes: must list 1 to 8 entries (got 0)"},
      {"mode name with a slash", [](json& d) { d["modes"][1] = "Time/Attack"; },
       "game.json: modes[1]: must not contain \"/\" (it names a scene object)"},
      {"character name with a slash", [](json& d) { d["robots"][2]["name"] = "Mk/II"; },
       "game.json: robots[2].name: must not contain \"/\" (it names a scene object)"},
      {"health zero", [](json& d) { d["playerHealth"] = 0; },
       "game.json: playerHealth: must be a number above 0 and at most 1e+06 (got 0)"},
      {"transform wait negative", [](json& d) { d["transformWait"] = -0.1; },
       "game.json: transformWait: must be a number of at least 0 and at most 10 (got -0.1)"},
      {"enemy kind repeated", [](json& d) { d["enemyKinds"][2]["name"] = "Grunt"; },
       "game.json: enemyKinds[2].name: repeats the enemy kind \"Grunt\""},
      {"enemy speed zero", [](json& d) { d["enemyKinds"][0]["speed"] = 0; },
       "game.json: enemyKinds[0].speed: must be a number above 0 and at most 50 (got 0)"},
      {"bad ad unit", [](json& d) { d["settings"]["adUnits"]["C"] = "ca-app-pub-123/456"; },
       "game.json: settings.adUnits.C: must be an ad unit id \"ca-app-pub-\" + 16 digits + \"/\" + 10 digits (got "
       "\"ca-app-pub-123/456\")"},
      {"ad unit missing", [](json& d) { d["settings"]["adUnits"].erase("G"); },
       "game.json: settings.adUnits.G: is missing"},
      {"application id with a slash", [](json& d) {
         // Both digit groups have the right length; the separator alone is wrong, because an
         // application id takes a tilde where an ad unit id takes a slash.
         d["settings"]["applicationId"] = "ca-app-pub-0000000000000000/0000000000";
       },
       "game.json: settings.applicationId: must be an application id \"ca-app-pub-\" + 16 digits + \"~\" + 10 digits "
       "(got \"ca-app-pub-0000000000000000/0000000000\")"},
      {"store page not https", [](json& d) { d["settings"]["gamePage"] = "javascript:alert(1)"; },
       "game.json: settings.gamePage: must be an https:// address without spaces (got \"javascript:alert(1)\")"},
      {"promotion address with a space", [](json& d) { d["settings"]["crossPromotion"][1] = "https://a b"; },
       "game.json: settings.crossPromotion[1]: must be an https:// address without spaces (got \"https://a b\")"},
      {"settings missing", [](json& d) { d.erase("settings"); }, "game.json: settings: is missing"},
  };
  for (const Case& c : cases) {
    json doc = ShippedDocument();
    c.edit(doc);
    std::vector<std::string> errors = Errors(doc);
    // Stops before errors[0] is read from an empty list, as would happen if the edit were
    // accepted.
    ASSERT_FALSE(errors.empty()) << c.name;
    // Compares the first message alone, since one edit can cause several: an absent wave file is
    // reported at the level that names it and again below. The full list is printed on failure.
    EXPECT_EQ(errors[0], c.expected) << c.name << "\n" << Joined(errors);
  }
}

TEST(GameContentTest, EveryProblemIsReportedAtOnce) {
  // Breaks a level, a robot and a sound, three unrelated parts, so a parser that gave up at the
  // first problem would report one message instead of three.
  json doc = ShippedDocument();
  doc["levels"][0]["killTarget"] = 0;
  doc["robots"][1]["price"] = "cheap";
  doc["sounds"][0]["loop"] = "yes";
  std::vector<std::string> errors = Errors(doc);
  EXPECT_EQ(errors.size(), 3u) << Joined(errors);
}

// The JSON reader keeps only the last of two equal keys; the first is what a
// designer wrote and would silently lose.
TEST(GameContentTest, ARepeatedKeyIsAnErrorWithItsPath) {
  std::string text = ShippedDocument().dump();
  // Edited as text because a json object cannot hold the same key twice. Position 1 lies just
  // behind the opening brace, so the new key comes first and the document's own playerHealth
  // becomes the repeat.
  text.insert(1, "\"playerHealth\": 5, ");
  std::vector<std::string> errors;
  EXPECT_FALSE(ParseGameContent(text, "game.json", kContent, errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "game.json: playerHealth: appears twice in the same object (only the last would be kept); "
                       "remove one") << Joined(errors);
}

// Many problems are listed up to a bound, then counted, so a damaged file never
// asks for unbounded text.
TEST(GameContentTest, ProblemsBeyondTheListedOnesAreCounted) {
  json doc = ShippedDocument();
  // Each unknown field is one problem, 80 in all: 50 are listed and a closing line counts the
  // other 30, which makes 51 entries.
  for (int i = 0; i < 80; ++i) doc["unknown" + std::to_string(100 + i)] = i;
  std::vector<std::string> errors = Errors(doc);
  ASSERT_EQ(errors.size(), 51u) << Joined(errors);
  EXPECT_EQ(errors.back(), "game.json: ... and 30 more problems not listed");
}

// A wave file a level names is reported under its own name, with the level's line
// pointing to it.
class WaveFileProblems : public ::testing::Test {
 protected:
  // Gives every test a content folder of its own under the system's temporary folder, so wave
  // files can be overwritten without touching the shipped ones. The test's name in the path keeps
  // the tests of this class apart.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("robo_content_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "waves");
    // Only the wave files are copied; each test writes game.json itself before loading.
    // Overwriting is allowed because a run that was cut short can leave its folder behind, and
    // copy_file would otherwise fail on the existing files.
    for (const auto& entry : std::filesystem::directory_iterator(kContent / "waves"))
      std::filesystem::copy_file(entry.path(), dir / "waves" / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // Runs after a failed assertion too, so the folder does not outlive a failing test.
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Replaces one wave file, puts an unedited game.json beside it and returns the messages. Since
  // the rest is as shipped, what is reported comes from that wave file. The load itself must be
  // refused.
  std::vector<std::string> LoadWithWaveFile(const std::string& name, const json& waves) {
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before it is loaded.
    std::ofstream(dir / "waves" / name) << waves.dump(2);
    json doc = ShippedDocument();
    std::ofstream(dir / "game.json") << doc.dump(2);
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadGameContent(dir, errors));
    return errors;
  }

  // Reads the shipped file, not the copy, so each test starts from good waves and adds a single
  // fault.
  json Level5Waves() {
    std::ifstream in(kContent / "waves" / "level05_outpost.json");
    return json::parse(in);
  }

  // Root of the temporary content folder, laid out like the shipped one: game.json with a waves
  // folder beside it.
  std::filesystem::path dir;
};

TEST_F(WaveFileProblems, ATemplateThatIsNoEnemyKind) {
  json w = Level5Waves();
  // Waves refer to a template by its name, so both waves are renamed along with it. Otherwise they
  // would point to a template that no longer exists, and the one expected message would not stand
  // alone.
  w["templates"][0]["name"] = "Ghost";
  w["sites"][0]["spawner"]["waves"][0]["enemies"][0]["template"] = "Ghost";
  w["sites"][0]["spawner"]["waves"][1]["enemies"][0]["template"] = "Ghost";
  const std::string file = (dir / "waves" / "level05_outpost.json").string();
  EXPECT_EQ(LoadWithWaveFile("level05_outpost.json", w),
            (std::vector<std::string>{file + ": templates[0].name: \"Ghost\" is no enemy kind of the game"}));
}

TEST_F(WaveFileProblems, UnitsRemovedOnArrivalCouldNeverBeKilled) {
  json w = Level5Waves();
  // The end point is added without a removeOnArrival field, yet the message asks for false:
  // leaving the field out counts as removal, so a level with end points has to switch it off
  // explicitly.
  w["sites"][0]["endPoints"] = json::parse(R"({"points": [{"position": [0, 0, -30]}]})");
  const std::string file = (dir / "waves" / "level05_outpost.json").string();
  EXPECT_EQ(LoadWithWaveFile("level05_outpost.json", w),
            (std::vector<std::string>{file +
                                      ": sites[0].endPoints.removeOnArrival: must be false in a level (units removed "
                                      "on arrival can never be killed)"}));
}

TEST_F(WaveFileProblems, AMalformedWaveFileIsReportedUnderItsName) {
  // The stray brace is character 17 of the second line: two spaces, eleven characters of quoted
  // name, a colon, a space and the bracket come before it. That is the 2:17 expected below.
  std::ofstream(dir / "waves" / "level05_outpost.json") << "{\"seconds\": 10,\n  \"templates\": [}";
  std::ofstream(dir / "game.json") << ShippedDocument().dump(2);
  std::vector<std::string> errors;
  EXPECT_FALSE(LoadGameContent(dir, errors));
  // One message for the level in game.json that names the file, then one for the fault inside the
  // file.
  ASSERT_EQ(errors.size(), 2u) << Joined(errors);
  EXPECT_EQ(errors[0], dir.string() + "/game.json: levels[4].waves: names a wave site that cannot be used (below)");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // parser's own explanation after the prefix may change without breaking it.
  EXPECT_EQ(errors[1].rfind((dir / "waves" / "level05_outpost.json").string() + ":2:17: not valid JSON", 0), 0u)
      << errors[1];
}

TEST(GameContentFiles, MissingOrMalformedGameFile) {
  std::vector<std::string> errors;
  // A missing folder is reported as a missing game.json inside it, with that one message and
  // nothing after it.
  EXPECT_FALSE(LoadGameContent(kContent / "no_such_folder", errors));
  EXPECT_EQ(errors, (std::vector<std::string>{(kContent / "no_such_folder" / "game.json").string() + ": no such file"}));
  errors.clear();
  // The text is handed over directly and the name serves for the messages. On the second line the
  // stray comma follows two spaces, eight characters of quoted name, a colon, a space and a
  // bracket, which makes it character 14.
  EXPECT_FALSE(ParseGameContent("{\n  \"levels\": [,]\n}", "content/game.json", kContent, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("content/game.json:2:14: not valid JSON", 0), 0u) << errors[0];
}

}  // namespace

namespace {

// Damaged copies of the shipped file: never a crash, and either content or
// messages that all name the file (or a wave file it names, when a damaged name
// no longer matches that file or its templates).
TEST(GameContentDamage, DamagedFilesYieldMessagesNamingTheFile) {
  std::ifstream in(kContent / "game.json");
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a string.
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A fixed seed gives the same damage on each run, so a failing round can be repeated.
  platform::Random random(20261224);
  // JSON punctuation, digits and letters from its literals, with a backslash and a newline, so
  // that many edits disturb the syntax and not just the wording of a text.
  const std::string alphabet = "{}[]\",:-0123456789.eE ntfaluse\\\n";
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text = original;
    const int edits = random.Range(1, 6);
    // Deletions shorten the text, and the check for an empty one keeps the index below valid.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      // Relies on Range leaving out its upper bound, because the index must stay below the size of
      // the text.
      const auto at = static_cast<std::size_t>(random.Range(0, static_cast<int>(text.size())));
      const char ch = alphabet[static_cast<std::size_t>(random.Range(0, static_cast<int>(alphabet.size())))];
      // Replaces, deletes or inserts one character. Later edits work on the text as already
      // changed, so damage adds up within a round.
      switch (random.Range(0, 3)) {
        case 0: text[at] = ch; break;
        case 1: text.erase(at, 1); break;
        default: text.insert(at, 1, ch); break;
      }
    }
    std::vector<std::string> errors;
    std::optional<GameContent> c = ParseGameContent(text, "game.json", kContent, errors);
    // The same contract as in Errors, here for damaged text: content or messages, never both and
    // never neither. The text is printed so that a failing round can be studied.
    ASSERT_EQ(c.has_value(), errors.empty()) << text;
    // A damaged wave path can still be a well-formed path inside the content folder, so a message
    // may begin with that folder instead of game.json.
    const std::string inContent = kContent.string() + "/";
    for (const std::string& e : errors)
      ASSERT_TRUE(e.rfind("game.json", 0) == 0 || e.rfind(inContent, 0) == 0) << e;
    refused += c ? 0 : 1;
  }
  // Guards against a test that proves nothing: more than half of the 400 rounds must be refused.
  // Not all can be, since an edit inside a free text may leave the content valid.
  EXPECT_GT(refused, 200);
}

}  // namespace

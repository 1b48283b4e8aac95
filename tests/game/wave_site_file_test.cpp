// The wave-site description file: every kind of bad document gets a message that
// names the file and the field's path, nothing malformed crashes the reader, and
// the shipped examples are valid.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/WaveSiteFile.h"
#include "platform/core/Random.h"

using nlohmann::json;
using namespace robo::game;

namespace {

// The starting point of nearly all tests here: each takes a fresh copy and damages one spot, so no
// edit reaches another test. Its numbers are used in expected messages, for example the amount of
// 4 that limits a group, the minimum delay of 3 and the names Grunt and Brute. Grunt has no size
// or speed so that the defaults can be checked.
json ValidDocument() {
  return json::parse(R"({
    "seed": 5,
    "seconds": 30,
    "templates": [{"name": "Grunt"}, {"name": "Brute", "size": [2, 2, 2], "speed": 2}],
    "sites": [{
      "name": "Gate",
      "startArea": {"kind": "Box", "entries": [{"position": [0, 0, 10], "size": [4, 0, 4], "minDistanceFromCenter": [1, 0, 1]}]},
      "spawner": {"kind": "PerWaveCustom", "spawnRate": 2, "minTimeForNextDeployment": 3, "maxTimeForNextDeployment": 5,
                  "waves": [{"deployments": 2, "enemies": [{"template": "Grunt", "amount": 4, "groupSize": 2}]}]},
      "endPoints": {"points": [{"position": [0, 0, -10], "enemies": ["Grunt"]}]}
    }],
    "schedule": [{"at": 0}]
  })");
}

// A replacement for the whole spawner object, since the kinds accept different fields: this one
// has maxTime and a weight per enemy but no waves.
json TimedSpawnerJson() {
  return json::parse(R"({"kind": "TimedSpawner", "spawnRate": 1, "maxTime": 5,
                         "enemies": [{"template": "Grunt", "groupSize": 2, "weight": 1}]})");
}
// The pool of 6 is the upper limit for a group in the tests that use this spawner.
json PoolSpawnerJson() {
  return json::parse(R"({"kind": "PerWaveRandomPool", "spawnRate": 1,
                         "waves": [{"poolSize": 6, "enemies": [{"template": "Brute", "groupSize": 2}]}]})");
}

// Also checks, for every document that passes through, that the reader gives either data or
// errors, never both and never neither. Warnings are not looked at here.
std::vector<std::string> Errors(const std::string& text) {
  WaveSiteLoad load = ParseWaveSite(text, "site.json");
  EXPECT_EQ(load.data.has_value(), load.errors.empty());
  return load.errors;
}

// Compares whole messages, so a changed word or path fails, but other errors may stand beside the
// expected one.
bool Has(const std::vector<std::string>& errors, const std::string& expected) {
  for (const auto& e : errors)
    if (e == expected) return true;
  return false;
}

// Each case names one edit and the full message it must cause. Besides wrong types and ranges the
// table covers rules between fields: a group of 5 is refused because the amount is 4, and a
// maximum delay of 1 because the minimum is 3.
TEST(WaveSiteFileTest, BadDocumentsNameTheFieldAndItsPath) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"top level not an object", [](json& d) { d = json::array(); }, "site.json: (top level): must be an object (got [])"},
      {"seconds missing", [](json& d) { d.erase("seconds"); }, "site.json: seconds: is missing"},
      {"seconds zero", [](json& d) { d["seconds"] = 0; },
       "site.json: seconds: must be a number above 0 and at most 3600 (got 0)"},
      {"seed negative", [](json& d) { d["seed"] = -1; },
       "site.json: seed: must be a whole number from 0 to 9223372036854775807 (got -1)"},
      {"frame too long", [](json& d) { d["frameSeconds"] = 2; },
       "site.json: frameSeconds: must be a number of at least 0.001 and at most 1 (got 2)"},
      {"misspelt top-level field", [](json& d) { d["shedule"] = json::array(); },
       "site.json: shedule: is not a known field here (known: seed, seconds, frameSeconds, templates, sites, "
       "navigation, schedule, description)"},
      {"no templates", [](json& d) { d["templates"] = json::array(); },
       "site.json: templates: must list 1 to 32 entries (got 0)"},
      {"repeated template", [](json& d) { d["templates"][1]["name"] = "Grunt"; },
       "site.json: templates[1].name: repeats the template name \"Grunt\""},
      {"template size negative", [](json& d) { d["templates"][0]["size"] = {1, -2, 1}; },
       "site.json: templates[0].size: must be a list of three numbers [x, y, z], each from 0.01 to 100 (got [1,-2,1])"},
      {"template size of two numbers", [](json& d) { d["templates"][0]["size"] = {1, 2}; },
       "site.json: templates[0].size: must be a list of three numbers [x, y, z], each from 0.01 to 100 (got [1,2])"},
      {"site name with a slash", [](json& d) { d["sites"][0]["name"] = "Gate/North"; },
       "site.json: sites[0].name: must not contain \"/\""},
      {"start area missing", [](json& d) { d["sites"][0].erase("startArea"); },
       "site.json: sites[0].startArea: is missing"},
      {"unknown start area kind", [](json& d) { d["sites"][0]["startArea"]["kind"] = "Cube"; },
       "site.json: sites[0].startArea.kind: must be one of \"Transform\", \"Box\", \"Sphere\" (got \"Cube\")"},
      {"unknown picker", [](json& d) { d["sites"][0]["startArea"]["picker"] = 3; },
       "site.json: sites[0].startArea.picker: must be one of \"InOrder\", \"RandomGuaranteed\", \"Random\", "
       "\"ReverseOrder\" (got 3)"},
      {"inner box bigger than the box",
       [](json& d) { d["sites"][0]["startArea"]["entries"][0]["minDistanceFromCenter"] = {5, 0, 1}; },
       "site.json: sites[0].startArea.entries[0].minDistanceFromCenter: must not exceed size on any axis"},
      {"no start entries", [](json& d) { d["sites"][0]["startArea"]["entries"] = json::array(); },
       "site.json: sites[0].startArea.entries: must list 1 to 100 entries (got 0)"},
      {"sphere field on a box entry", [](json& d) { d["sites"][0]["startArea"]["entries"][0]["radius"] = 2; },
       "site.json: sites[0].startArea.entries[0].radius: is not a known field here (known: position, size, "
       "minDistanceFromCenter)"},
      {"inner radius above the radius",
       [](json& d) {
         // The whole start area is replaced, not just its kind, because a Sphere entry takes a
         // radius where a Box entry takes a size.
         d["sites"][0]["startArea"] = json::parse(
             R"({"kind": "Sphere", "entries": [{"position": [0,0,0], "radius": 2, "minDistanceFromCenter": 3}]})");
       },
       "site.json: sites[0].startArea.entries[0].minDistanceFromCenter: must not exceed radius"},
      {"axis flag on a sphere area",
       [](json& d) {
         // The flag is given as false on purpose: its mere presence on a Sphere area is the error,
         // whatever its value.
         d["sites"][0]["startArea"] =
             json::parse(R"({"kind": "Sphere", "setOneAxisToMinimum": false, "entries": [{"position": [0,0,0], "radius": 2}]})");
       },
       "site.json: sites[0].startArea.setOneAxisToMinimum: applies to Box start areas only"},
      {"spawn rate zero", [](json& d) { d["sites"][0]["spawner"]["spawnRate"] = 0; },
       "site.json: sites[0].spawner.spawnRate: must be a number above 0 and at most 100 (got 0)"},
      {"unknown spawner kind", [](json& d) { d["sites"][0]["spawner"]["kind"] = "Timed"; },
       "site.json: sites[0].spawner.kind: must be one of \"PerWaveCustom\", \"PerWaveRandomPool\", \"TimedSpawner\" "
       "(got \"Timed\")"},
      {"unknown template", [](json& d) { d["sites"][0]["spawner"]["waves"][0]["enemies"][0]["template"] = "Ogre"; },
       "site.json: sites[0].spawner.waves[0].enemies[0].template: names no template (known: Grunt, Brute)"},
      {"group above the amount", [](json& d) { d["sites"][0]["spawner"]["waves"][0]["enemies"][0]["groupSize"] = 5; },
       "site.json: sites[0].spawner.waves[0].enemies[0].groupSize: must be a whole number from 1 to 4 (got 5)"},
      {"amount as text", [](json& d) { d["sites"][0]["spawner"]["waves"][0]["enemies"][0]["amount"] = "ten"; },
       "site.json: sites[0].spawner.waves[0].enemies[0].amount: must be a whole number from 1 to 100000 (got \"ten\")"},
      {"amount with a fraction", [](json& d) { d["sites"][0]["spawner"]["waves"][0]["enemies"][0]["amount"] = 2.5; },
       "site.json: sites[0].spawner.waves[0].enemies[0].amount: must be a whole number from 1 to 100000 (got 2.5)"},
      {"no deployments", [](json& d) { d["sites"][0]["spawner"]["waves"][0]["deployments"] = 0; },
       "site.json: sites[0].spawner.waves[0].deployments: must be a whole number from 1 to 100 (got 0)"},
      {"delays the wrong way round", [](json& d) { d["sites"][0]["spawner"]["maxTimeForNextDeployment"] = 1; },
       "site.json: sites[0].spawner.maxTimeForNextDeployment: must not be below minTimeForNextDeployment (3)"},
      {"no waves", [](json& d) { d["sites"][0]["spawner"]["waves"] = json::array(); },
       "site.json: sites[0].spawner.waves: must list 1 to 100 entries (got 0)"},
      {"waves on a timed spawner",
       [](json& d) {
         d["sites"][0]["spawner"] = TimedSpawnerJson();
         // Even an empty list is refused here, because the field itself does not belong to this
         // kind of spawner.
         d["sites"][0]["spawner"]["waves"] = json::array();
       },
       "site.json: sites[0].spawner.waves: is not a known field here (known: kind, spawnRate, maxTime, enemies)"},
      {"timed spawner without max time",
       [](json& d) {
         d["sites"][0]["spawner"] = TimedSpawnerJson();
         d["sites"][0]["spawner"].erase("maxTime");
       },
       "site.json: sites[0].spawner.maxTime: is missing"},
      {"no positive weight",
       [](json& d) {
         d["sites"][0]["spawner"] = TimedSpawnerJson();
         // The spawner has a single enemy, so setting its weight to 0 leaves nothing with a
         // positive weight.
         d["sites"][0]["spawner"]["enemies"][0]["weight"] = 0;
       },
       "site.json: sites[0].spawner.enemies: must give at least one enemy a weight above 0"},
      {"a pool with nothing to draw",
       [](json& d) {
         d["sites"][0]["spawner"] = PoolSpawnerJson();
         d["sites"][0]["spawner"]["waves"][0]["enemies"] = json::array();
       },
       "site.json: sites[0].spawner.waves[0].enemies: must list 1 to 100 entries (got 0)"},
      {"a pool group above the pool",
       [](json& d) {
         d["sites"][0]["spawner"] = PoolSpawnerJson();
         // One more than the pool of 6, so the message must give 6 as the upper limit.
         d["sites"][0]["spawner"]["waves"][0]["enemies"][0]["groupSize"] = 7;
       },
       "site.json: sites[0].spawner.waves[0].enemies[0].groupSize: must be a whole number from 1 to 6 (got 7)"},
      {"amount on a pool entry",
       [](json& d) {
         d["sites"][0]["spawner"] = PoolSpawnerJson();
         // An amount belongs to PerWaveCustom waves; in a pool entry the same key is unknown, and
         // the message lists the two keys that are known.
         d["sites"][0]["spawner"]["waves"][0]["enemies"][0]["amount"] = 2;
       },
       "site.json: sites[0].spawner.waves[0].enemies[0].amount: is not a known field here (known: template, groupSize)"},
      {"end point for an unknown template",
       [](json& d) { d["sites"][0]["endPoints"]["points"][0]["enemies"][0] = "Ogre"; },
       "site.json: sites[0].endPoints.points[0].enemies[0]: names no template (known: Grunt, Brute)"},
      {"end point far away", [](json& d) { d["sites"][0]["endPoints"]["points"][0]["position"] = {0, 0, 1e9}; },
       "site.json: sites[0].endPoints.points[0].position: must be a list of three numbers [x, y, z], each from -100000 "
       "to 100000 (got [0,0,1000000000.0])"},
      {"unknown formation", [](json& d) { d["sites"][0]["formation"] = "Wedge"; },
       "site.json: sites[0].formation: must be one of \"Square\" (got \"Wedge\")"},
      {"navigation too big",
       [](json& d) { d["navigation"] = json::parse(R"({"origin": [0,0,0], "width": 2000, "depth": 2000})"); },
       "site.json: navigation: covers 4000000 cells; at most 1000000 are allowed"},
      {"no schedule", [](json& d) { d.erase("schedule"); }, "site.json: schedule: is missing"},
      {"wave below -1", [](json& d) { d["schedule"][0]["wave"] = -2; },
       "site.json: schedule[0].wave: must be a whole number from -1 to 99 (got -2)"},
      {"start time negative", [](json& d) { d["schedule"][0]["at"] = -1; },
       "site.json: schedule[0].at: must be a number of at least 0 and at most 3600 (got -1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = ValidDocument();
    c.edit(doc);
    // The document goes through text again, so the reader is tested on what it would find in a
    // file and not on a parsed value.
    const auto errors = Errors(doc.dump(2));
    EXPECT_TRUE(Has(errors, c.expected)) << "got:\n" << ::testing::PrintToString(errors);
  }
}

TEST(WaveSiteFileTest, MalformedJsonIsReportedWithLineAndColumn) {
  struct Case {
    const char* text;
    const char* prefix;
  };
  for (const Case& c : {Case{"", "site.json:1:1: not valid JSON ("}, Case{"{\n  \"seconds\": 10,\n}", "site.json:3:1: not valid JSON ("},
                        Case{"{\"seconds\": 1e999}", "site.json: not valid JSON (number overflow parsing '1e999')"}, Case{"\xff\xfe{}", "site.json:1:1: not valid JSON ("}}) {
    SCOPED_TRACE(c.text);
    const auto errors = Errors(c.text);
    // An ASSERT, because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches only at the start of the string, so this is a "starts with"
    // test; the rest of the message may vary.
    EXPECT_EQ(errors[0].rfind(c.prefix, 0), 0u) << errors[0];
  }
}

// The three faults lie in different parts of the document, which shows that the reader goes on
// after the first one.
TEST(WaveSiteFileTest, EveryProblemOfADocumentIsReported) {
  json doc = ValidDocument();
  doc["seconds"] = -5;
  doc["templates"][0]["speed"] = 0;
  doc["sites"][0]["spawner"]["waves"][0]["enemies"][0]["template"] = "Nobody";
  EXPECT_EQ(Errors(doc.dump()).size(), 3u);
}

TEST(WaveSiteFileTest, AWrongAmountOrPoolSizeIsTheOnlyProblemReported) {
  json doc = ValidDocument();
  // The full list is compared below, so a second message about the group size would fail the test.
  doc["sites"][0]["spawner"]["waves"][0]["enemies"][0]["amount"] = 0;  // its group size of 2 is not blamed
  EXPECT_EQ(Errors(doc.dump()),
            std::vector<std::string>{
                "site.json: sites[0].spawner.waves[0].enemies[0].amount: must be a whole number from 1 to 100000 (got 0)"});
  doc = ValidDocument();
  doc["sites"][0]["spawner"] = PoolSpawnerJson();
  // With a limit of -3 no group size could be valid, yet only the pool size may be reported.
  doc["sites"][0]["spawner"]["waves"][0]["poolSize"] = -3;
  EXPECT_EQ(Errors(doc.dump()).size(), 1u);
}

// Keys that repeat within one object would be silently dropped by the reader:
// each is an error at its object's path, at any depth.
TEST(WaveSiteFileTest, RepeatedKeysAreErrors) {
  // The repeated keys have to be written into the text, as a json object keeps one value per key
  // and could not hold them.
  const std::string valid = ValidDocument().dump();
  std::string twice = valid;
  // Position 1 is just behind the opening brace, so the added "seconds" comes before the real one.
  twice.insert(1, R"("seconds": 5, )");
  EXPECT_TRUE(Has(Errors(twice), "site.json: seconds: appears twice in the same object (only the last would be kept); remove one"));

  std::string nested = valid;
  // This matches the compact form of dump(), which puts no space after the colon.
  const std::string key = R"("spawnRate":2)";
  // If the key were not found, replace() would throw on the bad position, so the test stops here
  // with a clear failure.
  ASSERT_NE(nested.find(key), std::string::npos);
  nested.replace(nested.find(key), key.size(), R"("spawnRate":2,"spawnRate":3)");
  EXPECT_TRUE(Has(Errors(nested),
                  "site.json: sites[0].spawner.spawnRate: appears twice in the same object (only the last would be kept); remove one"));

  // The same key in different objects is fine.
  EXPECT_TRUE(ParseWaveSite(valid, "site.json").errors.empty());
}

// A number that passes "above 0" as a double but is 0 as the game's 32-bit float.
TEST(WaveSiteFileTest, NumbersThatBecomeZeroAsAFloatAreErrors) {
  struct Case {
    std::function<void(json&)> edit;
    std::string path;
  };
  // The smallest positive 32-bit float is about 1.4e-45. So 1e-46 becomes 0 as a float although it
  // is well above 0 as a double, and the other two values are smaller still.
  const Case cases[] = {
      {[](json& d) { d["seconds"] = 1e-308; }, "seconds"},
      {[](json& d) { d["sites"][0]["spawner"]["spawnRate"] = 1e-300; }, "sites[0].spawner.spawnRate"},
      {[](json& d) { d["templates"][0]["speed"] = 1e-46; }, "templates[0].speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    json doc = ValidDocument();
    c.edit(doc);
    const auto errors = Errors(doc.dump());
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind("site.json: " + c.path + ": is too close to 0 to be kept as a 32-bit float", 0), 0u)
        << errors[0];
  }
  json doc = ValidDocument();
  doc["seconds"] = 1e-30;  // small, but still above 0 as a float
  EXPECT_TRUE(Errors(doc.dump()).empty());
}

// Error text never grows with the product of two inputs: the known template
// names are listed once, long names are cut, and the list stops after a bound
// with a count of the rest.
TEST(WaveSiteFileTest, ErrorTextStaysBoundedForLargeBadFiles) {
  json doc = ValidDocument();
  // With the two templates already there this makes 32, the most a document may list. The letters
  // repeat after 26 names, so the number at the end keeps each name unique.
  for (int i = 0; i < 30; ++i) doc["templates"].push_back({{"name", std::string(500, 'a' + static_cast<char>(i % 26)) + std::to_string(i)}});
  json& waves = doc["sites"][0]["spawner"]["waves"];
  for (int w = 0; w < 30; ++w) {
    json wave = {{"enemies", json::array()}};
    // An enemy list may hold 100 entries, so each wave is full. Every entry names a different
    // unknown template and has no other fault: 30 x 100 = 3000 problems in all.
    for (int i = 0; i < 100; ++i) wave["enemies"].push_back({{"template", "Nobody" + std::to_string(i)}, {"amount", 1}});
    waves.push_back(wave);
  }
  const auto errors = Errors(doc.dump());
  // 50 problems are listed and the last entry counts the rest: 3000 - 50 = 2950.
  ASSERT_EQ(errors.size(), 51u);
  std::size_t bytes = 0;
  for (const auto& e : errors) bytes += e.size();
  // Repeating 30 names of over 500 letters in 50 messages would take more than 750000 bytes, so
  // this limit fails if the names are neither cut nor listed just once.
  EXPECT_LT(bytes, 20000u);
  EXPECT_NE(errors[0].find("names no template (known: Grunt, Brute, aaaa"), std::string::npos) << errors[0];
  // Wave 0 is the valid one of the base document, so the bad entries start at waves[1]. From the
  // second error on, the message points back to the first list of names.
  EXPECT_EQ(errors[1], "site.json: sites[0].spawner.waves[1].enemies[1].template: names no template (known: as listed "
                       "for sites[0].spawner.waves[1].enemies[0].template)");
  EXPECT_EQ(errors.back(), "site.json: ... and 2950 more problems not listed");

  // An unknown key of any length is named cut short.
  json keyed = ValidDocument();
  keyed[std::string(100000, 'k')] = 1;
  const auto keyErrors = Errors(keyed.dump());
  ASSERT_EQ(keyErrors.size(), 1u);
  EXPECT_LT(keyErrors[0].size(), 300u);
}

// For documents that must be accepted: it fails the test if there is no data, then returns the
// warnings alone.
std::vector<std::string> Warnings(const json& doc) {
  WaveSiteLoad load = ParseWaveSite(doc.dump(), "site.json");
  EXPECT_TRUE(load.data) << ::testing::PrintToString(load.errors);
  return load.warnings;
}

// Accepted, but almost certainly a mistake: each is a warning naming the field.
TEST(WaveSiteFileTest, LikelyMistakesAreWarnings) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    std::string expected;  // the start of the one warning
  };
  // The numbers follow from the base document. Frames of 0.05 s allow 1 / 0.05 = 20 groups per
  // second, so a rate of 50 is too high. A grid that starts at z = -5 leaves out the end point at
  // z = -10.
  const std::vector<Case> cases = {
      {"a schedule naming a wave that does not exist", [](json& d) { d["schedule"].push_back({{"at", 1}, {"wave", 1}}); },
       "site.json: schedule[1].wave: wave index 1 (the 2nd wave, counting from 0) does not exist at \"Gate\" (1 wave, "
       "indices 0 to 0)"},
      {"a spawn rate above one group per frame", [](json& d) { d["sites"][0]["spawner"]["spawnRate"] = 50; },
       "site.json: sites[0].spawner.spawnRate: 50 groups per second is more than one per frame: with frames of 0.05 s "
       "the groups come one per frame, 20 per second"},
      {"an end point off the grid",
       [](json& d) { d["navigation"] = {{"origin", {-10, 0, -5}}, {"width", 20}, {"depth", 20}}; },
       "site.json: sites[0].endPoints.points[0].position: lies off the navigation grid; every unit sent there is "
       "turned away"},
      {"an end point on blocked ground",
       [](json& d) {
         // The blocked area runs from -1 to 1 in x and from -11 to -9 in z, right around the end
         // point at (0, -10). The extra braces make it a list with one area.
         d["navigation"] = {{"origin", {-20, 0, -20}}, {"width", 40}, {"depth", 40},
                            {"blocked", {{{"from", {-1, 0, -11}}, {"to", {1, 0, -9}}}}}};
       },
       "site.json: sites[0].endPoints.points[0].position: lies on blocked ground"},
      {"an end point walled in",
       [](json& d) {
         // A strip across the full width of the grid, from z = -1 to 0, separates the start area
         // around z = 10 from the end point at z = -10. The end point itself is on free ground, so
         // the reason given must be the missing path.
         d["navigation"] = {{"origin", {-20, 0, -20}}, {"width", 40}, {"depth", 40},
                            {"blocked", {{{"from", {-20, 0, -1}}, {"to", {20, 0, 0}}}}}};
       },
       "site.json: sites[0].endPoints.points[0].position: is walled in: no start entry of this site can reach it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = ValidDocument();
    c.edit(doc);
    const auto warnings = Warnings(doc);
    // Exactly one, so an edit must not set off a second warning by accident; a grid, for instance,
    // has to contain the start area too.
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0].rfind(c.expected, 0), 0u) << warnings[0];
  }
  // The base document must be free of warnings, or the counts above would prove nothing.
  EXPECT_TRUE(Warnings(ValidDocument()).empty());
  // A timed site has no waves to miss; a rate of exactly one group per frame is fine.
  json timed = ValidDocument();
  timed["sites"][0]["spawner"] = TimedSpawnerJson();
  // 20 groups per second x 0.05 s per frame is one group per frame, the highest rate without a
  // warning.
  timed["sites"][0]["spawner"]["spawnRate"] = 20;
  timed["schedule"].push_back({{"at", 1}, {"wave", 7}});
  EXPECT_TRUE(Warnings(timed).empty());
}

// The shipped gate example walls in one of its end points on purpose, to show
// path validation; the reader says so.
TEST(WaveSiteFileTest, TheGateExampleWarnsAboutItsWalledInEndPoint) {
  const WaveSiteLoad load = LoadWaveSiteFile(std::filesystem::path(ROBO_SOURCE_DIR) / "content/waves/gate_assault.json");
  ASSERT_TRUE(load.data);
  ASSERT_EQ(load.warnings.size(), 1u);
  // The index is that of the third end point in the shipped file, so reordering its points means
  // changing this test.
  EXPECT_NE(load.warnings[0].find("sites[0].endPoints.points[2].position: is walled in"), std::string::npos)
      << load.warnings[0];
}

TEST(WaveSiteFileTest, AValidDocumentGivesItsValuesAndDefaults) {
  WaveSiteLoad load = ParseWaveSite(ValidDocument().dump(), "site.json");
  ASSERT_TRUE(load.data) << ::testing::PrintToString(load.errors);
  // The reference points into load, which therefore has to stay alive to the end of the test.
  const WaveSiteData& s = *load.data;
  EXPECT_EQ(s.seed, 5u);
  // The document gives no frameSeconds, so this is the default; the size of the first template and
  // the picker are defaults as well.
  EXPECT_FLOAT_EQ(s.frameSeconds, 0.05f);
  EXPECT_EQ(s.templates[0].size, (platform::Vector3{1, 2, 1}));
  EXPECT_FLOAT_EQ(s.templates[1].speed, 2.0f);
  const SiteData& site = s.sites[0];
  EXPECT_EQ(site.startArea.kind, StartPointType::Box);
  EXPECT_EQ(site.startArea.picker, StartPointPickerType::InOrder);
  EXPECT_TRUE(site.startArea.setOneAxisToMinimum);
  EXPECT_EQ(site.spawner.waves[0].enemies[0].amount, 4);
  EXPECT_TRUE(site.spawner.autoDeploy);
  ASSERT_TRUE(site.endPoints.enabled);
  // The reader turns template names into indices: "Grunt" is the first template, so it becomes 0.
  EXPECT_EQ(site.endPoints.points[0].templates, std::vector<int>{0});
  EXPECT_TRUE(site.endPoints.removeOnArrival);
  // The schedule entry gives only "at", so the wave takes its default of -1, the lowest value the
  // reader accepts.
  EXPECT_EQ(s.schedule[0].wave, -1);
  // Without navigation, a grid of 1 m cells covers the start area and end point with a margin.
  EXPECT_FLOAT_EQ(s.navigation.cellSize, 1.0f);
  // The start box is centred on z = 10 with size 4, so it spans -2 to 2 in x and 8 to 12 in z; the
  // end point is at z = -10. The three bounds are these edges moved out by 5 m: -2 - 5 = -7, -10 -
  // 5 = -15 and 12 + 5 = 17.
  EXPECT_LE(s.navigation.origin.x, -7.0f);
  EXPECT_LE(s.navigation.origin.z, -15.0f);
  // Adding depth to the origin gives the far edge in metres only because a cell is 1 m wide, as
  // checked above.
  EXPECT_GE(s.navigation.origin.z + static_cast<float>(s.navigation.depth), 17.0f);
}

// Truncations and random damage of a valid document: the reader reports or
// accepts, and never crashes (the sanitizer build checks the memory side).
TEST(WaveSiteFileTest, DamagedDocumentsNeverCrashTheReader) {
  const std::string text = ValidDocument().dump(2);
  // Tries every proper prefix, starting with the empty text. The results are dropped, since the
  // point is that each call returns.
  for (std::size_t cut = 0; cut < text.size(); ++cut) ParseWaveSite(text.substr(0, cut), "cut.json");

  // Deep nesting where the reader expects something else is described, not walked.
  for (const char* field : {"templates", "sites", "seconds"}) {
    json doc = ValidDocument();
    doc.erase(field);
    std::string deep = doc.dump();
    // Takes off the closing brace so that the field can be added as text, with 100000 nested lists
    // as its value, and closes the object again.
    deep.pop_back();
    deep += std::string(",\"") + field + "\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(ParseWaveSite(deep, "deep.json").errors.empty());
  }

  // A fixed seed makes the 3000 rounds the same on every run, so a failure can be repeated.
  platform::Random random(11);
  const json replacements[] = {nullptr, true, -1, 0, 1e300, "x", json::array(), json::object(), json::array({1, 2, 3})};
  for (int round = 0; round < 3000; ++round) {
    json doc = ValidDocument();
    // Walk to a random value and replace it.
    json* node = &doc;
    // Goes down at most six levels and ends early at a plain value or an empty container, where
    // there is no child to choose. The first step is taken in every round, so the document as a
    // whole is never replaced.
    for (int depth = 0; depth < 6 && (node->is_object() || node->is_array()) && !node->empty(); ++depth) {
      // The upper bound has to be exclusive, as an index equal to the size would move the iterator
      // to end(), which must not be dereferenced.
      const int index = random.Range(0, static_cast<int>(node->size()));
      auto it = node->begin();
      std::advance(it, index);
      node = &*it;
      // One of three equally likely values stops the walk, so whole objects and lists get replaced
      // as well as single values deep down.
      if (random.Range(0, 3) == 0) break;
    }
    *node = replacements[random.Range(0, static_cast<int>(std::size(replacements)))];
    WaveSiteLoad load = ParseWaveSite(doc.dump(), "damaged.json");
    // Some replacements leave a valid document, so the test cannot demand errors; it demands that
    // data is there exactly when there are none.
    EXPECT_EQ(load.data.has_value(), load.errors.empty());
  }
}

TEST(WaveSiteFileTest, FilesThatCannotBeReadAreReported) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "wave_site_file_test";
  fs::create_directories(dir);
  EXPECT_EQ(LoadWaveSiteFile(dir / "missing.json").errors,
            std::vector<std::string>{(dir / "missing.json").string() + ": no such file"});
  // The directory itself is passed in place of a file; it exists, so it needs a different message
  // from the missing one.
  EXPECT_EQ(LoadWaveSiteFile(dir).errors, std::vector<std::string>{dir.string() + ": is not a regular file"});
  // 5 << 20 is 5242880 bytes, above the limit of 4194304. The stream is a temporary, so the file
  // is written out and closed at the end of this statement, before it is loaded. Spaces alone are
  // not valid JSON either, but the size must be what is reported.
  std::ofstream(dir / "big.json") << std::string(5u << 20, ' ');
  EXPECT_EQ(LoadWaveSiteFile(dir / "big.json").errors,
            std::vector<std::string>{(dir / "big.json").string() + ": is larger than 4 MiB"});
}

TEST(WaveSiteFileTest, TheShippedExamplesAreValid) {
  namespace fs = std::filesystem;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(ROBO_SOURCE_DIR) / "content" / "waves")) {
    // Other files may lie in the folder; they are skipped and not counted.
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    WaveSiteLoad load = LoadWaveSiteFile(entry.path());
    EXPECT_TRUE(load.data) << ::testing::PrintToString(load.errors);
    ++count;
  }
  // Without this count an empty folder would pass, because the loop would then check nothing.
  EXPECT_GE(count, 2);
}

}  // namespace

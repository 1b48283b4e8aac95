// The wave-site assembly and preview: the scene a description builds, a run on
// virtual time with its labels and per-wave summary, determinism for a seed, the
// schedule, and the picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/WaveSiteFile.h"
#include "game/WaveSitePreview.h"
#include "game/WaveSiteScene.h"
#include "platform/physics/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Triggers.h"
#include "support/WorldFixture.h"
#include "waves/Demo/DestroyWhenCollisionWithLayer.h"
#include "waves/EndPoints/EndPoint.h"
#include "waves/SpawnerPickers/ReverseOrderSpawner.h"
#include "waves/Spawners/PerWaveCustom.h"
#include "waves/Spawners/TimedSpawner.h"
#include "waves/StartPointPickers/RandomGuaranteedStartPoint.h"
#include "waves/StartPoints/ListOfBoxes.h"

using namespace robo::game;

namespace {

WaveSiteData Parse(const std::string& text) {
  WaveSiteLoad load = ParseWaveSite(text, "test.json");
  EXPECT_TRUE(load.data) << ::testing::PrintToString(load.errors);
  return load.data.value_or(WaveSiteData{});
}

const char* kGate = R"({
  "seed": 9, "seconds": 30,
  "templates": [{"name": "Grunt", "size": [1, 2, 1], "speed": 6}, {"name": "Brute", "size": [2, 2, 2]}],
  "sites": [{
    "name": "Gate",
    "startArea": {"kind": "Box", "picker": "RandomGuaranteed",
                  "entries": [{"position": [0, 0, 12], "size": [6, 0, 2]}, {"position": [8, 0, 12], "size": [2, 0, 2]}]},
    "spawner": {"kind": "PerWaveCustom", "picker": "ReverseOrder", "spawnRate": 2,
                "waves": [{"deployments": 2, "enemies": [{"template": "Grunt", "amount": 7, "groupSize": 2},
                                                         {"template": "Brute", "amount": 2, "groupSize": 1}]},
                          {"enemies": [{"template": "Grunt", "amount": 3, "groupSize": 3}]}]},
    "endPoints": {"points": [{"position": [0, 0, -8]}], "noEndPointEnemies": ["Brute"], "colliderSize": [2, 2, 2]}
  }],
  "schedule": [{"at": 0}, {"at": 15}, {"at": 40}]
})";

class WaveSiteSceneTest : public robo::test::WorldFixture {};

TEST_F(WaveSiteSceneTest, TheDescriptionBecomesAConfiguredSite) {
  const WaveSiteData data = Parse(kGate);
  WaveSiteScene scene = BuildWaveSite(world(), data);
  ASSERT_EQ(scene.configurators.size(), 1u);
  platform::GameObject& site = scene.configurators[0]->gameObject();
  EXPECT_EQ(site.name, "Gate");
  auto* boxes = site.GetComponent<Skirmora::StartPoints::ListOfBoxes>();
  ASSERT_NE(boxes, nullptr);
  ASSERT_EQ(boxes->startPoints.size(), 2u);
  EXPECT_EQ(boxes->startPoints[1].transform->position(), (platform::Vector3{8, 0, 12}));
  EXPECT_NE(site.GetComponent<Skirmora::StartPoints::StartPointPickers::RandomGuaranteedStartPoint>(), nullptr);
  auto* spawner = site.GetComponent<Skirmora::Spawners::PerWaveCustom>();
  ASSERT_NE(spawner, nullptr);
  EXPECT_EQ(spawner->enemyWaves.size(), 2u);
  EXPECT_EQ(spawner->enemyWaves[1].name, "Wave 2");
  EXPECT_EQ(spawner->enemyWaves[0].enemies[0].gameObject.get(), scene.templates[0]);
  EXPECT_NE(site.GetComponent<Skirmora::Spawners::SpawnerPickers::ReverseOrderSpawner>(), nullptr);
  auto* endPoint = site.GetComponent<Skirmora::EndPoints::EndPoint>();
  ASSERT_NE(endPoint, nullptr);
  EXPECT_EQ(endPoint->endPoints[0].name, "End point 1");
  EXPECT_EQ(endPoint->endPoints[0].endPoint->gameObject().layer, kEndPointLayer);
  EXPECT_EQ(endPoint->noEndPointEnemies.size(), 1u);
  // The end point got its trigger volume on creation, and the templates remove units that touch it.
  auto* volume = endPoint->endPoints[0].endPoint->gameObject().GetComponent<platform::BoxCollider>();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->isTrigger);
  EXPECT_NE(scene.templates[0]->GetComponent<Skirmora::Demo::DestroyWhenCollisionWithLayer>(), nullptr);
  EXPECT_NE(platform::Triggers::Of(world()), nullptr);
  EXPECT_NE(platform::NavMeshSurface::Find(world()), nullptr);
  Step();
  EXPECT_EQ(scene.manager->WaveConfigurators().size(), 1u);
  EXPECT_EQ(scene.totalLabel->text, "Total Enemies: 12");
  EXPECT_EQ(spawner->Parent().get(), &world().Find("/Units/Gate")->transform());
}

TEST(WaveSitePreviewTest, ARunReportsTheLabelsAndEveryWave) {
  const PreviewReport r = RunWaveSitePreview(Parse(kGate));
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(r.totalLabel, "Total Enemies: 12");
  EXPECT_EQ(r.deployedLabel, "Deployed Enemies: 12");
  ASSERT_EQ(r.sites.size(), 1u);
  const SiteSummary& site = r.sites[0];
  ASSERT_EQ(site.waves.size(), 2u);
  EXPECT_EQ(site.waves[0].planned, 9);
  EXPECT_EQ(site.waves[0].placed, 9);
  EXPECT_EQ(site.waves[1].placed, 3);
  EXPECT_EQ(site.waves[1].groups, 1);
  EXPECT_FLOAT_EQ(site.waves[1].firstAt, 15.0f);
  EXPECT_GT(site.waves[0].completedAt, site.waves[0].lastAt);
  EXPECT_GT(site.waves[1].completedAt, 15.0f);
  EXPECT_FALSE(site.inRun);
  EXPECT_TRUE(r.managerFinished);
  EXPECT_EQ(r.managerFinishedCount, 1);
  // Grunts walk to the end point and are removed there; brutes have none and stay.
  EXPECT_EQ(r.aliveLabel, "Alive Enemies: 2");
  ASSERT_EQ(r.schedule.size(), 3u);
  EXPECT_TRUE(r.schedule[0].reached);
  EXPECT_TRUE(r.schedule[1].reached);
  EXPECT_FALSE(r.schedule[2].reached);
  EXPECT_EQ(r.spawns.size(), 12u);
}

TEST(WaveSitePreviewTest, TheSameSeedGivesTheSameRunAndAnotherSeedAnother) {
  const WaveSiteData data = Parse(kGate);
  const PreviewReport a = RunWaveSitePreview(data), b = RunWaveSitePreview(data);
  ASSERT_EQ(a.spawns.size(), b.spawns.size());
  for (std::size_t i = 0; i < a.spawns.size(); ++i) EXPECT_EQ(a.spawns[i].position, b.spawns[i].position);
  EXPECT_EQ(PreviewSvg(a, "t"), PreviewSvg(b, "t"));
  PreviewOptions other;
  other.seed = 10;
  const PreviewReport c = RunWaveSitePreview(data, other);
  ASSERT_EQ(c.spawns.size(), a.spawns.size());
  EXPECT_EQ(c.seed, 10u);
  bool differs = false;
  for (std::size_t i = 0; i < a.spawns.size(); ++i) differs = differs || !(a.spawns[i].position == c.spawns[i].position);
  EXPECT_TRUE(differs);
}

TEST(WaveSitePreviewTest, ShorterSecondsCutTheRun) {
  PreviewOptions options;
  options.seconds = 5;
  const PreviewReport r = RunWaveSitePreview(Parse(kGate), options);
  EXPECT_FLOAT_EQ(r.seconds, 5.0f);
  EXPECT_FALSE(r.schedule[1].reached);
  EXPECT_EQ(r.sites[0].waves[1].placed, 0);
  EXPECT_FLOAT_EQ(r.sites[0].waves[1].completedAt, -1.0f);
}

TEST(WaveSitePreviewTest, TimedRunsAreSummarisedPerRunAndTheLogIsKept) {
  const PreviewReport r = RunWaveSitePreview(Parse(R"({
    "seconds": 12, "frameSeconds": 0.25,
    "templates": [{"name": "Scout"}],
    "sites": [{"name": "Posts", "startArea": {"kind": "Transform", "entries": [{"position": [0, 0, 0]}]},
               "spawner": {"kind": "TimedSpawner", "spawnRate": 1, "maxTime": 4,
                           "enemies": [{"template": "Scout", "groupSize": 2, "weight": 1}]}}],
    "schedule": [{"at": 0}, {"at": 2, "wave": 3}, {"at": 6}]
  })"));
  const SiteSummary& site = r.sites[0];
  EXPECT_EQ(site.kind, SpawnerType::TimedSpawner);
  ASSERT_EQ(site.waves.size(), 2u);
  EXPECT_EQ(site.waves[0].placed, 8);  // groups at 0, 1, 2, 3
  EXPECT_FLOAT_EQ(site.waves[0].completedAt, 4.0f);
  EXPECT_EQ(site.waves[1].placed, 0);  // the time was used up: the second run places nothing
  EXPECT_FLOAT_EQ(site.waves[1].completedAt, 6.25f);  // and ends on the next frame
  EXPECT_FALSE(site.inRun);
  EXPECT_TRUE(r.managerFinished);
  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(r.log[0].message, "TimedSpawner does not have waves. Spawning like normal.");
  EXPECT_FLOAT_EQ(r.logTimes[0], 2.0f);
}

TEST(WaveSitePreviewTest, ThePictureShowsTheSiteAndEveryUnitByWaveInTheDesignersWords) {
  const PreviewReport r = RunWaveSitePreview(Parse(kGate));
  int spawnMarks = 0, paths = 0, stillAlive = 0, areas = 0, lastPoint = 0, endPoints = 0, endLabels = 0,
      siteLabels = 0;
  for (const platform::DebugShape& s : r.drawing) {
    spawnMarks += s.owner.rfind("Gate wave ", 0) == 0 && s.owner.ends_with(": placed here");
    paths += s.owner.rfind("Gate wave ", 0) == 0 && s.owner.ends_with(": path to its end point");
    stillAlive += s.owner.rfind("Gate wave ", 0) == 0 && s.owner.ends_with(": still alive here at the end");
    areas += s.owner == "Gate: start area" && s.kind == platform::ShapeKind::WireCube;
    lastPoint += s.owner == "Gate: last start point chosen" && s.color == platform::Color::red();
    endPoints += s.owner == "Gate: end point" && s.kind == platform::ShapeKind::WireSphere;
    endLabels += s.kind == platform::ShapeKind::Label && s.text == "Gate end point 1: Grunt";
    siteLabels += s.kind == platform::ShapeKind::Label && s.text == "Gate";
    EXPECT_EQ(s.owner.find('/'), std::string::npos) << s.owner;  // no internal object/component names
  }
  EXPECT_EQ(spawnMarks, 12);
  EXPECT_GE(paths, 10);       // every grunt walks a path of one or more legs
  EXPECT_EQ(stillAlive, 2);   // the brutes have no end point and stay
  EXPECT_EQ(areas, 2);
  EXPECT_EQ(lastPoint, 1);
  EXPECT_EQ(endPoints, 1);
  EXPECT_EQ(endLabels, 1);    // brutes are listed as having no end points
  EXPECT_EQ(siteLabels, 1);
  EXPECT_EQ(r.drawing.back().kind, platform::ShapeKind::Label);  // labels and the last point stay visible on top
  const std::string svg = PreviewSvg(r, "Gate preview");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Gate wave 1: placed here"), std::string::npos);
  EXPECT_NE(svg.find("Gate wave 2: placed here"), std::string::npos);
  EXPECT_EQ(svg.find("WireSphere,"), std::string::npos);  // the legend names no shape kinds

  // One wave alone: only its units, the site drawn the same.
  const std::vector<platform::DebugShape> second = PreviewDrawing(r, 1);
  int secondMarks = 0, firstMarks = 0;
  for (const platform::DebugShape& s : second) {
    secondMarks += s.owner == "Gate wave 2: placed here";
    firstMarks += s.owner == "Gate wave 1: placed here";
  }
  EXPECT_EQ(secondMarks, 3);
  EXPECT_EQ(firstMarks, 0);
  EXPECT_EQ(PreviewWaveCount(r), 2);
}

PreviewReport RunExample(const char* name) {
  WaveSiteLoad load = LoadWaveSiteFile(std::filesystem::path(ROBO_SOURCE_DIR) / "content" / "waves" / name);
  EXPECT_TRUE(load.data);
  return load.data ? RunWaveSitePreview(*load.data) : PreviewReport{};
}

bool HasNote(const PreviewReport& r, const std::string& start) {
  for (const std::string& n : r.notes)
    if (n.rfind(start, 0) == 0) return true;
  return false;
}

// What became of every unit, on the shipped examples.
TEST(WaveSitePreviewTest, OutcomesPerWaveOnTheExamples) {
  // The gate: every unit reaches an end point it can walk to (the walled-in one
  // is dropped from the list and never reached), none is left.
  const PreviewReport gate = RunExample("gate_assault.json");
  ASSERT_EQ(gate.sites.size(), 1u);
  for (const WaveSummary& w : gate.sites[0].waves) {
    SCOPED_TRACE(w.number);
    EXPECT_EQ(w.placed, w.planned);
    EXPECT_EQ(w.reached, w.placed);
    EXPECT_EQ(w.alive(), 0);
  }
  EXPECT_TRUE(gate.notes.empty()) << ::testing::PrintToString(gate.notes);
  for (const SpawnMark& m : gate.spawns) EXPECT_NE(m.destination, (platform::Vector3{14, 0, -18}));

  // The meadow: the sites' counts add up to the labels; the river units that walk
  // through the meadow's end point on their way are removed there; meadow units
  // placed above or below the ground stand at their end point, alive, and a
  // note says why; the total is explained.
  const PreviewReport meadow = RunExample("meadow_two_sites.json");
  ASSERT_EQ(meadow.sites.size(), 2u);
  int placed = 0, alive = 0;
  for (const SiteSummary& site : meadow.sites)
    for (const WaveSummary& w : site.waves) {
      placed += w.placed;
      alive += w.alive();
      EXPECT_EQ(w.placed, w.reached + w.unreachable + w.destroyed + w.alive());
    }
  EXPECT_EQ(meadow.deployedLabel, "Deployed Enemies: " + std::to_string(placed));
  EXPECT_EQ(meadow.aliveLabel, "Alive Enemies: " + std::to_string(alive));
  EXPECT_GT(meadow.sites[1].waves[0].destroyed, 0);
  EXPECT_GT(meadow.sites[0].waves[0].aliveAtEndPoint, 0);
  EXPECT_TRUE(HasNote(meadow, "\"Total Enemies\" (33) differs from what was deployed (77)"));
  EXPECT_NE(meadow.notes[0].find("timed sites never announce a total (\"River\")"), std::string::npos);
  EXPECT_TRUE(HasNote(meadow, std::to_string(meadow.sites[0].waves[0].aliveAtEndPoint +
                                             meadow.sites[0].waves[1].aliveAtEndPoint) +
                                  " units stand at their end point and are still alive; "));

  // The endless patrol has no end points: everything placed is still there.
  const PreviewReport patrol = RunExample("endless_patrol.json");
  EXPECT_EQ(patrol.sites[0].waves[0].alive(), patrol.sites[0].waves[0].placed);
  EXPECT_TRUE(HasNote(patrol, "\"Total Enemies\" (0) differs from what was deployed"));
}

// A unit that no end point can be reached from is removed at once and counted
// apart; a schedule entry that restarts a running deployment explains why more
// units are placed than planned.
TEST(WaveSitePreviewTest, UnreachableUnitsAndRestartedDeploymentsAreExplained) {
  const PreviewReport r = RunWaveSitePreview(Parse(R"({
    "seconds": 20,
    "templates": [{"name": "Grunt"}],
    "sites": [{"name": "Pit",
               "startArea": {"kind": "Transform", "entries": [{"position": [0, 0, 0]}]},
               "spawner": {"kind": "PerWaveCustom", "spawnRate": 1,
                           "waves": [{"enemies": [{"template": "Grunt", "amount": 4}]}]},
               "endPoints": {"points": [{"position": [0, 0, 10]}]}}],
    "navigation": {"origin": [-10, 0, -10], "width": 20, "depth": 25,
                   "blocked": [{"from": [-10, 0, 4], "to": [10, 0, 5]}]},
    "schedule": [{"at": 0}, {"at": 1.5, "wave": 0}]
  })"));
  const WaveSummary& w = r.sites[0].waves[0];
  EXPECT_EQ(w.planned, 4);
  EXPECT_EQ(w.placed, 6);  // 2 placed, then the restart places all 4 again
  EXPECT_EQ(w.unreachable, 6);
  EXPECT_EQ(w.alive(), 0);
  EXPECT_TRUE(HasNote(r, "\"Pit\" wave 1 placed 6 units of 4 planned: a start that comes while one of its deployments "
                         "is still running"));
  int removedMarks = 0;
  for (const platform::DebugShape& s : r.drawing) removedMarks += s.owner == "Pit: removed at once, no reachable end point";
  EXPECT_EQ(removedMarks, 6);
}

// The run is bounded by its work, frames x live units, not only by the units
// placed: a small file asking for many units in short frames stops with an error.
TEST(WaveSitePreviewTest, TheWorkBudgetStopsALongRun) {
  const WaveSiteData data = Parse(R"({
    "seconds": 3600, "frameSeconds": 0.001,
    "templates": [{"name": "G"}],
    "sites": [{"name": "S", "startArea": {"kind": "Transform", "entries": [{"position": [0, 0, 0]}]},
               "spawner": {"kind": "PerWaveCustom", "spawnRate": 100,
                           "waves": [{"enemies": [{"template": "G", "amount": 20000, "groupSize": 1000}]}]}}],
    "schedule": [{"at": 0}]
  })");
  int calls = 0;
  float lastSeconds = 0;
  PreviewOptions options;
  options.progress = [&](float seconds, int alive) {
    ++calls;
    lastSeconds = seconds;
    EXPECT_LE(alive, 20000);
  };
  const PreviewReport r = RunWaveSitePreview(data, options);
  EXPECT_EQ(r.error.rfind("stopped at ", 0), 0u) << r.error;
  EXPECT_NE(r.error.find("the work budget of 20000000 unit-frames (frames x live units) is used up"), std::string::npos);
  EXPECT_GT(r.work, kMaxWorkUnitFrames);
  EXPECT_LT(lastSeconds, 3.0f);
  EXPECT_GT(calls, 1000);  // once per frame
}

TEST(WaveSitePreviewTest, TheShippedExamplesRunToTheEnd) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(fs::path(ROBO_SOURCE_DIR) / "content" / "waves")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    WaveSiteLoad load = LoadWaveSiteFile(entry.path());
    ASSERT_TRUE(load.data);
    const PreviewReport r = RunWaveSitePreview(*load.data);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_FALSE(r.spawns.empty());
    for (const auto& e : r.log) EXPECT_NE(e.level, platform::LogLevel::Error) << e.message;
  }
}

}  // namespace

// The per-wave custom spawner on virtual time: group arithmetic per deployment,
// the spawn interval and the extra frame, automatic follow-up deployments and
// their random delay, wave counters, notifications, picker order, parent and
// formation placement, end points, and the normalisation on edit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/Navigation.h"
#include "waves/EndPoints/SetAgentDestination.h"
#include "waves/SpawnerPickers/ReverseOrderSpawner.h"
#include "waves/SpawnSiteSupport.h"

using namespace platform;
using Skirmora::Spawners::PerWaveCustom;

namespace {

// Drives wave spawners through their deployments on a stepped clock and checks when groups appear,
// where units stand, what is announced and how the counters move. Site wires a spawner to the
// shared events, whose listeners write into raises; Groups, Count and FinishedTimes then read that
// record back, while Units finds the clones in the scene. Tests that start a wave step the world
// once beforehand, because the parent lookup and the totals happen in that first step. StartWave
// places its first group before it returns; later groups need the clock to advance.
constexpr float kInterval = 0.5f;  // spawnRate 2

class PerWaveCustomTest : public robo::test::SpawnSiteTest {
 protected:
  // Moving waves out of the captured parameter works because MakeSite calls the configure function
  // exactly once. The rate of 2 set here and kInterval belong together: one interval is 1 / 2 =
  // 0.5 seconds, and the expected times in the tests break if one changes alone.
  PerWaveCustom& Site(std::vector<PerWaveCustom::SingleWave> waves, bool autoDeploy = true, float minDelay = 0,
                      float maxDelay = 0) {
    return MakeSite<PerWaveCustom>(SpawnerType::PerWaveCustom, [&](PerWaveCustom& s) {
      s.enemyWaves = std::move(waves);
      s.spawnRate = 2;
      s.autoDeploy = autoDeploy;
      s.minTimeForNextDeployment = minDelay;
      s.maxTimeForNextDeployment = maxDelay;
    });
  }
  // The names stay empty here; OnValidate is what fills them in, and these sites do not need them.
  PerWaveCustom::SingleWave Wave(std::vector<PerWaveCustom::EnemyCount> enemies, int deployments) {
    return {"", std::move(enemies), deployments};
  }
  PerWaveCustom::EnemyCount Enemy(GameObject* t, int amount, int groupSize) { return {"", t, amount, groupSize}; }
};

// Every deployment's steps, each the size of the group it places (0: an empty
// step), with one StartWave and follow-ups after a delay of 0: a deployment of S
// entry steps lasts S intervals, plus one frame and one interval after the picker
// runs out.
TEST_F(PerWaveCustomTest, GroupArithmeticPerDeploymentAndTheWaveEndsOneFrameAndOneIntervalAfterTheLastStep) {
  struct Case {
    int amount, groupSize, deployments;
    std::vector<std::vector<int>> steps;
  };
  // A deployment places amount / deployments units, rounded down, and the last one adds the
  // remainder: 7 over 2 gives 3 and then 4, and 2 over 3 gives 0, 0 and then 2.
  const Case cases[] = {
      {10, 4, 1, {{4, 4, 2}}},
      {7, 2, 2, {{2, 1}, {2, 0, 2}}},
      {10, 3, 3, {{3}, {3}, {3, 1}}},
      {2, 1, 3, {{0}, {0}, {0, 1, 1}}},
      {10, 4, 5, {{2}, {2}, {2}, {2}, {2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + " / " + std::to_string(c.groupSize) + " / " + std::to_string(c.deployments));
    // Each case starts from a reset world. The recorded raises belong to the test and stay until
    // cleared, and the templates are made again so that Site gets ones created after the reset.
    Reset();
    raises.clear();
    MakeTemplates();
    PerWaveCustom& spawner = Site({Wave({Enemy(grunt, c.amount, c.groupSize)}, c.deployments)});
    Step();
    const float t0 = world().time().time();
    spawner.StartWave();

    std::vector<std::pair<float, int>> expected;
    float t = t0;
    for (const auto& deployment : c.steps) {
      for (int size : deployment) {
        // An empty step raises nothing, so it has no entry, yet it still takes its interval. For 7
        // / 2 / 2 the groups fall at 0, 0.5, 1.6 and 2.6 seconds after the start, with the empty
        // step at 2.1, and the wave ends at 3.7.
        if (size > 0) expected.push_back({t, size});
        t += kInterval;
      }
      t += 0.1f + kInterval;  // the frame after the picker runs out, then one more interval
    }
    // Runs 5 seconds past the expected end, so a surplus group or a second finish would show up in
    // the checks below.
    AdvanceSeconds(t - t0 + 5.0f);
    const auto groups = Groups();
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
      EXPECT_NEAR(groups[i].first, expected[i].first, 1e-4f) << "group " << i;
      EXPECT_EQ(groups[i].second, expected[i].second) << "group " << i;
    }
    // The finish is announced once for the wave, not once per deployment.
    ASSERT_EQ(FinishedTimes(true).size(), 1u);
    EXPECT_NEAR(FinishedTimes(true)[0], t, 1e-4f);
    // The wave counter starts at 0 and now points past the wave just done; the deployment counter
    // starts at 1 and is back there for the next wave.
    EXPECT_EQ(spawner.CurrentWave(), 1);
    EXPECT_EQ(spawner.CurrentDeployment(), 1);
    EXPECT_TRUE(spawner.IsWaveCompleted(0));
    EXPECT_TRUE(spawner.IsSpawnerDone());
    EXPECT_EQ(static_cast<int>(Units(*grunt).size()), c.amount);
  }
}

TEST_F(PerWaveCustomTest, FirstGroupIsAnnouncedBeforeTheWaveStartAndARestartRaisesNoSecondStart) {
  PerWaveCustom& spawner = Site({Wave({Enemy(grunt, 4, 2)}, 1)});
  Step();
  spawner.StartWave();
  // Two units make two raises each, deployed and then alive, all inside StartWave; the start of
  // the wave follows as the fifth raise, at the same time value.
  ASSERT_GE(raises.size(), 5u);
  EXPECT_EQ(raises[0].event, "deployed");
  EXPECT_EQ(raises[1].event, "alive");
  EXPECT_EQ(raises[2].event, "deployed");
  EXPECT_EQ(raises[3].event, "alive");
  EXPECT_EQ(raises[4], (robo::test::Raise{"finished", 0, raises[0].time}));
  EXPECT_FALSE(spawner.IsSpawnerDone());

  // A restart while deploying stops the old sequence where it waits and places
  // the same deployment again from its beginning; the placed units stay.
  StepFrames(2);
  // Two frames are 0.2 seconds, short of the 0.5 interval, so the second group is still waiting.
  // The restart places the first group again at once, which makes 4 units.
  spawner.StartWave();
  EXPECT_EQ(Count("finished", 0), 1);
  EXPECT_EQ(Units(*grunt).size(), 4u);
  AdvanceSeconds(5);
  // The restarted deployment adds its second group of 2 to the 4 units. Had the old sequence gone
  // on as well, there would be 8.
  EXPECT_EQ(Units(*grunt).size(), 6u);
  EXPECT_EQ(Count("finished", 1), 1);
  EXPECT_EQ(spawner.CurrentWave(), 1);
}

TEST_F(PerWaveCustomTest, WithoutASpawnerFinishedEventTheSpawnerAlwaysReportsDone) {
  PerWaveCustom& spawner = Site({Wave({Enemy(grunt, 6, 1)}, 2)});
  // The spawner reads the event through this pointer, and without one it reports done even in the
  // middle of a deployment, so callers cannot use IsSpawnerDone to wait for such a spawner.
  spawner.eventSpawnerFinished = nullptr;
  Step();
  spawner.StartWave();
  // 60 frames of 0.1 make 6 seconds. The wave needs 4.2: two deployments of 3 steps, each 1.5 plus
  // 0.6 seconds.
  for (int i = 0; i < 60; ++i) {
    EXPECT_TRUE(spawner.IsSpawnerDone());
    Step();
  }
  EXPECT_EQ(Units(*grunt).size(), 6u);
  EXPECT_TRUE(spawner.IsWaveCompleted(0));
}

TEST_F(PerWaveCustomTest, AutomaticDeploymentsWaitARandomDelayBetweenMinAndMax) {
  PerWaveCustom& spawner = Site({Wave({Enemy(grunt, 8, 1)}, 8)}, true, 2.0f, 5.0f);
  Step();
  spawner.StartWave();
  // Long enough for the slowest draw: eight deployments of 1.1 seconds and seven delays of at most
  // about 5.1 come to under 45.
  AdvanceSeconds(60);
  const auto groups = Groups();
  ASSERT_EQ(groups.size(), 8u);
  // One unit per deployment; each deployment ends one interval, one frame and one
  // interval after its group, and the next begins after the delay.
  std::vector<float> delays;
  for (std::size_t i = 1; i < groups.size(); ++i) {
    float end = groups[i - 1].first + kInterval + 0.1f + kInterval;
    delays.push_back(groups[i].first - end);
  }
  for (float d : delays) {
    EXPECT_GE(d, 2.0f - 1e-4f);
    EXPECT_LE(d, 5.0f + 0.1f);  // due in the first frame at or after the deadline
  }
  // Unequal delays show that the wait is drawn anew between deployments instead of once for the
  // wave.
  EXPECT_NE(*std::min_element(delays.begin(), delays.end()), *std::max_element(delays.begin(), delays.end()));
  EXPECT_EQ(Count("finished", 1), 1);
}

// StartWave(w) while another wave is mid-way deploys w with the shared
// deployment counter; a counter past w's deployments is w's last deployment, so
// the wave completes and no follow-ups run on without end.
TEST_F(PerWaveCustomTest, AShortWaveStartedWhileALongerOneIsMidWayCompletes) {
  PerWaveCustom& spawner = Site({Wave({Enemy(grunt, 4, 1)}, 2), Wave({Enemy(brute, 3, 1)}, 1)});
  Step();
  spawner.StartWave();
  // Stops when the second deployment has placed its first unit: the first deployment places 4 / 2
  // = 2, so the third grunt belongs to the second. The limit of 100 frames keeps a spawner that
  // never gets there from hanging the test, and the two assertions below then report it.
  for (int i = 0; i < 100 && !(spawner.CurrentDeployment() == 2 && Units(*grunt).size() == 3u); ++i) Step();
  ASSERT_EQ(spawner.CurrentDeployment(), 2);
  ASSERT_EQ(Units(*grunt).size(), 3u);

  // The shared counter stands at 2 while this wave has 1 deployment. Taken as the last deployment,
  // it places the full 3 brutes.
  spawner.StartWave(1);
  AdvanceSeconds(30);
  EXPECT_EQ(Units(*brute).size(), 3u);
  EXPECT_EQ(Units(*grunt).size(), 3u);  // the abandoned deployment is not resumed
  EXPECT_TRUE(spawner.IsWaveCompleted(1));
  EXPECT_FALSE(spawner.IsWaveCompleted(0));
  EXPECT_TRUE(spawner.IsSpawnerDone());
  // The counter moves from 0 to 1 although it was wave 1 that completed: a completed wave advances
  // it by one, whichever wave that was.
  EXPECT_EQ(spawner.CurrentWave(), 1);
  EXPECT_EQ(spawner.CurrentDeployment(), 1);
  EXPECT_EQ(Count("finished", 1), 1);
}

TEST_F(PerWaveCustomTest, WithoutAutoDeployEveryDeploymentNeedsItsOwnStart) {
  PerWaveCustom& spawner = Site({Wave({Enemy(grunt, 4, 2)}, 2)}, false);
  Step();
  spawner.StartWave();
  // Ten seconds pass with no second group, while the counter already names the deployment that the
  // next StartWave will run.
  AdvanceSeconds(10);
  EXPECT_EQ(Units(*grunt).size(), 2u);
  EXPECT_EQ(spawner.CurrentDeployment(), 2);
  EXPECT_FALSE(spawner.IsSpawnerDone());  // the wave is still in progress between deployments
  spawner.StartWave();
  AdvanceSeconds(10);
  EXPECT_EQ(Units(*grunt).size(), 4u);
  EXPECT_TRUE(spawner.IsWaveCompleted(0));
  EXPECT_TRUE(spawner.IsSpawnerDone());
}

TEST_F(PerWaveCustomTest, WaveCountersAndTheTwoLogMessages) {
  PerWaveCustom& spawner =
      Site({Wave({Enemy(grunt, 1, 1)}, 1), Wave({Enemy(grunt, 1, 1)}, 1), Wave({Enemy(grunt, 1, 1)}, 1)});
  Step();
  // With three waves the valid numbers are 0 to 2. A number outside them logs an error and returns
  // without raising an event or placing a unit.
  spawner.StartWave(5);
  spawner.StartWave(-1);
  EXPECT_EQ(log().Count("Given wave number is invalid"), 2u);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Given wave number is invalid"));
  EXPECT_TRUE(raises.empty());

  // Deploying wave 2 first still advances the counter by exactly one.
  spawner.StartWave(2);
  AdvanceSeconds(3);
  EXPECT_TRUE(spawner.IsWaveCompleted(2));
  EXPECT_FALSE(spawner.IsWaveCompleted(0));
  EXPECT_EQ(spawner.CurrentWave(), 1);
  // Without an argument the wave at the counter is started, here 1 and after that 2 for a second
  // time. Wave 0 is never deployed, yet the counter reaches 3.
  spawner.StartWave();
  AdvanceSeconds(3);
  spawner.StartWave();
  AdvanceSeconds(3);
  EXPECT_EQ(spawner.CurrentWave(), 3);
  EXPECT_TRUE(spawner.IsWaveCompleted(1));
  EXPECT_FALSE(spawner.IsWaveCompleted(0));
  // A number past the last wave is answered with false, not treated as an error.
  EXPECT_FALSE(spawner.IsWaveCompleted(7));
  raises.clear();
  // The counter equals the number of waves, so there is nothing left to start: an info message is
  // logged and no event is raised.
  spawner.StartWave();
  EXPECT_TRUE(log().Contains(LogLevel::Info, "Final wave already reached. No more waves left!"));
  EXPECT_TRUE(raises.empty());
}

TEST_F(PerWaveCustomTest, PickerOrderDecidesWhichEntryComesFirst) {
  GameObject& third = world().CreateTemplate("Third");
  third.AddComponent<BoxCollider>();
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse order" : "in order");
    PerWaveCustom& spawner =
        Site({Wave({Enemy(grunt, 2, 1), Enemy(brute, 2, 2), Enemy(&third, 1, 1)}, 1)}, true, 0, 0);
    // MakeSite has already added the components for the default picker, so the new type takes
    // effect only when the adding operation runs again. This is done before the first step.
    if (reverse) {
      auto& config = *spawner.GetComponent<Skirmora::WaveConfigurator>();
      config.spawnerPickerType = Skirmora::WaveConfigurator::SpawnerPickerType::ReverseOrder;
      config.AddSpawnerComponents();
      ASSERT_NE(spawner.GetComponent<Skirmora::Spawners::SpawnerPickers::ReverseOrderSpawner>(), nullptr);
    }
    Step();
    std::vector<std::string> order;
    // The hook hears of units one by one in placing order, so the two brutes of a single group
    // show up as two names.
    spawner.onUnitPlaced = [&](GameObject& unit, int) { order.push_back(unit.name); };
    spawner.StartWave();
    AdvanceSeconds(5);
    const std::vector<std::string> forward{"Grunt(Clone)", "Grunt(Clone)", "Brute(Clone)", "Brute(Clone)",
                                           "Third(Clone)"};
    const std::vector<std::string> backward{"Third(Clone)", "Brute(Clone)", "Brute(Clone)", "Grunt(Clone)",
                                            "Grunt(Clone)"};
    EXPECT_EQ(order, reverse ? backward : forward);
    // Removes the site before order goes out of scope, since the hook holds a reference to it, and
    // leaves the next round with just its own spawner.
    world().DestroyImmediate(spawner.gameObject());
  }
}

TEST_F(PerWaveCustomTest, AWaveWithoutEnemiesEndsAfterOneFrameAndOneIntervalAndCountsAsADeployment) {
  PerWaveCustom& spawner = Site({Wave({}, 2)}, false);
  Step();
  const float t0 = world().time().time();
  spawner.StartWave();
  AdvanceSeconds(2);
  // A deployment with no entries places nothing but still moves the counter from 1 to 2.
  EXPECT_EQ(spawner.CurrentDeployment(), 2);
  spawner.StartWave();
  const float t1 = world().time().time();
  AdvanceSeconds(2);
  ASSERT_EQ(FinishedTimes(true).size(), 1u);
  // There are no entry steps to wait for, so just the closing frame and interval remain: 0.1 + 0.5
  // = 0.6 seconds after the second start.
  EXPECT_NEAR(FinishedTimes(true)[0], t1 + 0.1f + kInterval, 1e-4f);
  EXPECT_GT(t1, t0);
  EXPECT_TRUE(spawner.IsWaveCompleted(0));
}

TEST_F(PerWaveCustomTest, UnitsStandInFormationAtTheStartPointUnderTheNamedParent) {
  GameObject& root = world().CreateGameObject("Root");
  GameObject& enemies = world().CreateGameObject("Enemies", &root.transform());
  PerWaveCustom& spawner = Site({Wave({Enemy(grunt, 4, 4)}, 1)});
  spawner.enemyParentObject = "Root/Enemies";
  Step();
  // The slash path is resolved to a transform during the first step, before any wave starts.
  EXPECT_EQ(spawner.Parent().get(), &enemies.transform());
  spawner.StartWave();
  ASSERT_EQ(enemies.transform().childCount(), 4u);
  // The marker stands at (10, 0, 0) and a 1 x 1 footprint gives offsets of 0.575 either way, so x
  // is 10 - 0.575 = 9.425 or 10.575.
  const Vector3 expected[] = {{9.425f, 0, -0.575f}, {10.575f, 0, -0.575f}, {9.425f, 0, 0.575f}, {10.575f, 0, 0.575f}};
  for (std::size_t i = 0; i < 4; ++i) {
    Transform& unit = *enemies.transform().GetChild(i);
    EXPECT_NEAR(unit.position().x, expected[i].x, 1e-4f);
    EXPECT_NEAR(unit.position().y, expected[i].y, 1e-4f);
    EXPECT_NEAR(unit.position().z, expected[i].z, 1e-4f);
    EXPECT_EQ(unit.rotation(), Quaternion::identity());
  }
}

TEST_F(PerWaveCustomTest, AParentNameThatFindsNothingPlacesUnitsAtTheRoot) {
  PerWaveCustom& spawner = Site({Wave({Enemy(grunt, 1, 1)}, 1)});
  spawner.enemyParentObject = "Nowhere";
  Step();
  spawner.StartWave();
  ASSERT_EQ(Units(*grunt).size(), 1u);
  // A failed lookup is no reason to stop: the unit is placed without a parent.
  EXPECT_EQ(Units(*grunt)[0]->transform().parent(), nullptr);
}

// A group reads the parent and the two unit events afresh for every unit, so
// what a listener changes or destroys while a group is being placed applies from
// the next read on.
TEST_F(PerWaveCustomTest, WhatAListenerChangesOrDestroysMidGroupAppliesFromTheNextRead) {
  GameObject& first = world().CreateGameObject("First");
  GameObject& second = world().CreateGameObject("Second");
  PerWaveCustom& spawner = Site({Wave({Enemy(grunt, 5, 5)}, 1)}, false);
  spawner.enemyParentObject = "First";
  Step();
  auto other = std::make_shared<Skirmora::Events::IntEvent>();
  robo::test::EventTrace otherTrace{"other", ""};
  otherTrace.out = &raises;
  other->RegisterListener(static_cast<Skirmora::Events::IGameEventListener<int>&>(otherTrace));

  // Runs one step per raise of the deployed event, so steps[i] acts after unit i has been placed
  // and before its alive event is read.
  struct Meddler : Skirmora::Events::IGameEventListener<int> {
    std::function<void()> steps[5];
    int seen = 0;
    void OnEventRaised(int) override {
      if (seen < 5 && steps[seen]) steps[seen]();
      ++seen;
    }
  } meddler;
  std::vector<GameObject*> placed;
  spawner.onUnitPlaced = [&](GameObject& unit, int) { placed.push_back(&unit); };
  // Unit 0 already stands under First when this runs, so the change reaches unit 1 and those after
  // it.
  meddler.steps[0] = [&] { spawner.Parent(&second.transform()); };
  meddler.steps[1] = [&] { spawner.eventAliveEnemies = other.get(); };
  // This pointer is the sole owner, so the reset destroys the event while the spawner still refers
  // to it. Unit 2 then has a deployed raise and no alive raise.
  meddler.steps[2] = [&] { other.reset(); };
  meddler.steps[3] = [&] {
    spawner.eventAliveEnemies = alive.get();
    // Takes the current parent away, so unit 4 is placed at the root.
    world().DestroyImmediate(second);
  };
  deployed->RegisterListener(meddler);

  spawner.StartWave();
  ASSERT_EQ(placed.size(), 5u);
  // Units 1 to 3 were placed under Second, which is destroyed by now, so their pointers are
  // counted above but not followed.
  EXPECT_EQ(placed[0]->transform().parent(), &first.transform());
  EXPECT_EQ(first.transform().childCount(), 1u);
  EXPECT_EQ(placed[4]->transform().parent(), nullptr);
  std::vector<std::string> unitEvents;
  for (const robo::test::Raise& r : raises)
    if (r.event != "finished") unitEvents.push_back(r.event);
  // Two raises for units 0 and 1, the second of them through the other event, one for unit 2, and
  // two each for units 3 and 4.
  EXPECT_EQ(unitEvents, (std::vector<std::string>{"deployed", "alive", "deployed", "other", "deployed", "deployed",
                                                  "alive", "deployed", "alive"}));
  // The event belongs to the fixture and outlives this local listener, so it must not keep a
  // reference to it.
  deployed->UnregisterListener(meddler);
}

// A game part that lets a test act while a unit is being made.
class OnAwake : public Behaviour<OnAwake> {
 public:
  std::function<void(GameObject&)> act;  // copied with the template

 protected:
  void Awake() override {
    // A part without a function set does nothing; calling an empty std::function would throw.
    if (act) act(gameObject());
  }
};

// Records the raises it hears, by name, into a log shared with the test.
struct NamedListener : Skirmora::Events::IGameEventListener<int> {
  // Keeps a pointer to the caller's log, which must outlive the listener.
  NamedListener(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(&l) {}
  void OnEventRaised(int) override { log->push_back(name); }
  std::string name;
  std::vector<std::string>* log;
};

// Without listeners on the count events, end points or a tool hook, a group's
// units after the first are placed without reading the spawner per unit, until
// something changes. A unit's own creation may change what the others read: it
// applies from the next read, as in the general step.
TEST_F(PerWaveCustomTest, WhatAUnitsCreationChangesInAQuietGroupAppliesFromTheNextRead) {
  struct Case {
    const char* what;
    std::function<void(PerWaveCustom&, GameObject& unit)> change;  // in the Awake of the group's third unit
    std::vector<std::string> log;
    std::vector<std::string> parents;  // of the units alive at the end, in creation order ("" for none)
    int withDestination;               // how many of those got a SetAgentDestination
  };
  // Filled in anew by each round. The lambdas in the table capture these variables by reference,
  // because the table is built before the objects exist.
  GameObject* first = nullptr;
  GameObject* second = nullptr;
  GameObject* unitTemplate = nullptr;
  std::vector<std::string> log;
  auto other = std::make_shared<Skirmora::Events::IntEvent>();
  NamedListener deployedEar("deployed", log), otherEar("other", log);
  other->RegisterListener(otherEar);
  const std::vector<std::string> made{"made 0", "made 1", "made 2", "made 3"};
  const Case cases[] = {
      {"the parent reassigned", [&](PerWaveCustom& s, GameObject&) { s.Parent(&second->transform()); }, made,
       {"First", "First", "First", "Second"}, 0},
      {"the parent destroyed",
       [&](PerWaveCustom&, GameObject& unit) {
         // The third unit leaves First before First is destroyed, or it would go down with it
         // during its own creation. Units 0 and 1 do go, which leaves two units without a parent.
         unit.transform().SetParent(nullptr);
         world().DestroyImmediate(*first);
       },
       made, {"", ""}, 0},
      {"a listener on the deployed event", [&](PerWaveCustom&, GameObject&) { deployed->RegisterListener(deployedEar); },
       {"made 0", "made 1", "made 2", "deployed", "made 3", "deployed"}, {"First", "First", "First", "First"}, 0},
      {"the alive event replaced by one with a listener",
       [&](PerWaveCustom& s, GameObject&) { s.eventAliveEnemies = other.get(); },
       {"made 0", "made 1", "made 2", "other", "made 3", "other"}, {"First", "First", "First", "First"}, 0},
      {"a tool hook set",
       [&](PerWaveCustom& s, GameObject&) {
         // The third unit is still being made at this point, so its own placing already reads the
         // new hook: two entries, for the third and the fourth unit.
         s.onUnitPlaced = [&](GameObject&, int) { log.push_back("hook"); };
       },
       {"made 0", "made 1", "made 2", "hook", "made 3", "hook"}, {"First", "First", "First", "First"}, 0},
      {"end points switched on", [&](PerWaveCustom& s, GameObject&) { s.SetEndPoints(true); }, made,
       {"First", "First", "First", "First"}, 2},
      {"the template destroyed", [&](PerWaveCustom&, GameObject&) { world().DestroyImmediate(*unitTemplate); },
       {"made 0", "made 1", "made 2"}, {"First", "First", "First"}, 0},
  };
  // The fixture registers its traces on both count events; with them in place no group here would
  // be quiet.
  deployed->UnregisterListener(deployedTrace);
  alive->UnregisterListener(aliveTrace);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    // The distance from the start of the table is the case number. It makes the template's name
    // unique, so clones left from earlier rounds are not counted below.
    const std::string n = std::to_string(&c - cases);
    first = &world().CreateGameObject("First");
    second = &world().CreateGameObject("Second");
    unitTemplate = &world().CreateTemplate("Meddler " + n);
    unitTemplate->AddComponent<BoxCollider>();
    int madeCount = 0;
    PerWaveCustom* spawner = nullptr;
    // Copies of the template carry this function, which refers to spawner and madeCount in this
    // round. The spawner is still null here and is set below before StartWave makes the first
    // unit.
    unitTemplate->AddComponent<OnAwake>([&](OnAwake& a) {
      a.act = [&](GameObject& unit) {
        log.push_back("made " + std::to_string(madeCount));
        // Counts from 0, so 2 is the third unit, and the increment happens whether or not the
        // change runs.
        if (madeCount++ == 2) c.change(*spawner, unit);
      };
    });
    spawner = &Site({Wave({Enemy(unitTemplate, 4, 4)}, 1)}, false);
    Step();
    // Set by reference, not by name, since earlier rounds may have left objects with the same name
    // in the scene.
    spawner->Parent(&first->transform());
    // All four units form the first group, so they are placed within this call and the log can be
    // checked without advancing time.
    spawner->StartWave();
    EXPECT_EQ(log, c.log);
    std::vector<std::string> parents;
    int withDestination = 0;
    for (GameObject* o : world().AllObjects()) {
      if (o->name != "Meddler " + n + "(Clone)") continue;
      GameObject* unit = o;
      Transform* parent = unit->transform().parent();
      parents.push_back(parent ? parent->gameObject().name : "");
      withDestination += unit->GetComponent<SetAgentDestination>() != nullptr;
    }
    EXPECT_EQ(parents, c.parents);
    EXPECT_EQ(withDestination, c.withDestination);
    // One case registers this listener; left in place, it would make the later rounds' groups no
    // longer quiet.
    deployed->UnregisterListener(deployedEar);
  }
}

// A quiet group (no listener, no end points, no tool hook) of a template of
// several objects stands exactly where the general step puts it, in the same
// order, also under a parent that is moved and turned.
TEST_F(PerWaveCustomTest, AQuietGroupStandsWhereTheGeneralStepPutsIt) {
  GameObject& enemies = world().CreateGameObject("Enemies");
  enemies.transform().SetPositionAndRotation({10, 0, 5}, Quaternion::Euler(0, 30, 0));
  GameObject& parts = world().CreateTemplate("Parts");
  parts.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {1.5f, 2, 0.75f}; });
  parts.AddComponent<NavMeshAgent>();
  // A child with a collider of its own makes the template more than one object, so copying has to
  // keep parts together, not just a single transform.
  GameObject& child = world().CreateGameObject("Arm", &parts.transform());
  child.transform().localPosition = {0.5f, 1, 0};
  child.AddComponent<SphereCollider>();
  deployed->UnregisterListener(deployedTrace);
  alive->UnregisterListener(aliveTrace);
  std::vector<GameObject*> general;
  PerWaveCustom* spawners[2];
  for (int k = 0; k < 2; ++k) {
    const std::string name = k == 0 ? "Quiet" : "General";
    spawners[k] = &MakeSite<PerWaveCustom>(
        SpawnerType::PerWaveCustom,
        [&](PerWaveCustom& s) {
          s.enemyWaves = {Wave({Enemy(&parts, 7, 7)}, 1)};
          s.spawnRate = 2;
          s.autoDeploy = false;
          s.enemyParentObject = "Enemies";
        },
        {3.25f, 0, -1.5f}, name.c_str());
  }
  // The hook is the sole difference between the two spawners: it takes the second one off the
  // quiet path and records its units in order.
  spawners[1]->onUnitPlaced = [&](GameObject& unit, int) { general.push_back(&unit); };
  Step();
  // The quiet spawner starts first, so under the shared parent its units are children 0 to 6 and
  // the other's are 7 to 13.
  for (PerWaveCustom* s : spawners) s->StartWave();
  const std::vector<Transform*>& units = enemies.transform().children();
  ASSERT_EQ(units.size(), 14u);
  ASSERT_EQ(general.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const Transform& quiet = *units[i];
    const Transform& usual = *units[7 + i];
    // The hook's record confirms that the second half of the children really came from the general
    // step, so the comparison is between the two paths.
    EXPECT_EQ(&usual.gameObject(), general[i]);
    EXPECT_EQ(quiet.gameObject().name, usual.gameObject().name);
    EXPECT_TRUE(SameBits(quiet.localPosition, usual.localPosition));
    EXPECT_TRUE(SameBits(quiet.localRotation, usual.localRotation));
    EXPECT_TRUE(SameBits(quiet.position(), usual.position()));
    EXPECT_LT(quiet.gameObject().creationOrder(), usual.gameObject().creationOrder());
    // Neighbours must differ, or two groups each piled on one spot would pass the comparison.
    if (i > 0) {
      EXPECT_FALSE(SameBits(quiet.localPosition, units[i - 1]->localPosition));
    }
  }
}

class PerWaveCustomEndPointTest : public PerWaveCustomTest {
 protected:
  PerWaveCustomEndPointTest() {
    // 40 x 40 cells of size 1 from -20 cover the marker at x = 10 as well as the end points at z =
    // -10, so agents have ground at both ends.
    world().CreateGameObject("NavMesh").AddComponent<NavMeshSurface>(
        [](NavMeshSurface& s) { s.grid = NavGrid({-20, 0, -20}, 1.0f, 40, 40); });
    // Agents go on the templates before any unit is copied, so the clones carry them.
    for (GameObject* t : {grunt, brute}) t->AddComponent<NavMeshAgent>();
    for (int i = 0; i < 3; ++i) {
      GameObject& p = world().CreateGameObject("End " + std::to_string(i));
      p.transform().SetPosition({-10.0f + 5.0f * static_cast<float>(i), 0, -10});
      points.push_back(&p.transform());
    }
  }
  PerWaveCustom& SiteWithEndPoints(std::vector<PerWaveCustom::SingleWave> waves) {
    PerWaveCustom& spawner = Site(std::move(waves));
    auto& config = *spawner.GetComponent<Skirmora::WaveConfigurator>();
    config.endPointsType = Skirmora::WaveConfigurator::EndPointsType::Enabled;
    // MakeSite ran this once with end points at their default setting, so it has to run again
    // after the switch for the EndPoint fetched below to exist.
    config.AddEndPointComponents();
    auto& ep = *spawner.GetComponent<Skirmora::EndPoints::EndPoint>();
    for (Transform* p : points) ep.endPoints.push_back({"", p, {}});
    ep.noEndPointEnemies = {brute};
    // MakeSite wires up the other events but not this one. It has to be set before the first step,
    // which is when the totals are raised.
    spawner.eventTotalEnemies = total.get();
    return spawner;
  }
  std::vector<Transform*> points;
};

TEST_F(PerWaveCustomEndPointTest, TotalsAreAnnouncedOnStartOnlyWithEndPoints) {
  SiteWithEndPoints({Wave({Enemy(grunt, 5, 1), Enemy(brute, 3, 1)}, 1), Wave({Enemy(grunt, 4, 2)}, 2)});
  PerWaveCustom& plain = Site({Wave({Enemy(grunt, 9, 1)}, 1)});
  plain.eventTotalEnemies = total.get();
  Step();
  std::vector<int> totals;
  for (const auto& r : raises)
    if (r.event == "total") totals.push_back(r.value);
  // One raise per enemy entry, in wave order, with the entry's whole amount: the 4 of the second
  // wave is not split over its 2 deployments. Brutes count although they get no end point, and the
  // 9 of the plain site is missing.
  EXPECT_EQ(totals, (std::vector<int>{5, 3, 4}));
}

TEST_F(PerWaveCustomEndPointTest, AGroupSharesItsEndPointAndTemplatesWithoutEndPointsGetNone) {
  PerWaveCustom& spawner = SiteWithEndPoints({Wave({Enemy(grunt, 12, 4), Enemy(brute, 2, 2)}, 1)});
  Step();
  spawner.StartWave();
  AdvanceSeconds(1.05f);  // all three groups of grunts placed
  auto grunts = Units(*grunt);
  ASSERT_EQ(grunts.size(), 12u);
  auto isEndPoint = [&](Vector3 v) {
    return std::any_of(points.begin(), points.end(), [&](Transform* p) { return p->position() == v; });
  };
  for (std::size_t g = 0; g < 3; ++g) {
    // Groups of 4 follow each other in the list, so group g begins at g * 4: units 0, 4 and 8 are
    // compared with the three units after them.
    const Vector3 target = grunts[g * 4]->GetComponent<NavMeshAgent>()->destination();
    EXPECT_TRUE(isEndPoint(target));
    for (std::size_t i = 1; i < 4; ++i)
      EXPECT_EQ(grunts[g * 4 + i]->GetComponent<NavMeshAgent>()->destination(), target);
  }
  AdvanceSeconds(2);
  for (GameObject* unit : Units(*brute)) {
    // The component is added even to units without an end point; what they lack is a path.
    EXPECT_NE(unit->GetComponent<SetAgentDestination>(), nullptr);
    EXPECT_FALSE(unit->GetComponent<NavMeshAgent>()->hasPath());
  }
}

TEST_F(PerWaveCustomTest, NormalisationOnEdit) {
  PerWaveCustom& spawner = Site({});
  spawner.spawnRate = -3;
  spawner.minTimeForNextDeployment = 7;
  spawner.maxTimeForNextDeployment = 4;
  // An amount of 0 becomes 1 and its group size of 3 comes down to 1; a group of 9 is cut to the
  // amount of 5; a group of 0 is raised to 1.
  spawner.enemyWaves = {Wave({Enemy(grunt, 0, 3), Enemy(grunt, 5, 9), Enemy(grunt, 5, 0)}, 0), Wave({}, 3)};
  spawner.OnValidate();
  EXPECT_FLOAT_EQ(spawner.spawnRate, 0.1f);
  // When the two delays cross, the minimum comes down to the maximum, 7 to 4, and the maximum
  // stays.
  EXPECT_FLOAT_EQ(spawner.minTimeForNextDeployment, 4.0f);
  EXPECT_FLOAT_EQ(spawner.maxTimeForNextDeployment, 4.0f);
  const auto& w = spawner.enemyWaves;
  EXPECT_EQ(w[0].name, "Wave 1");
  EXPECT_EQ(w[1].name, "Wave 2");
  EXPECT_EQ(w[0].deployments, 1);
  EXPECT_EQ(w[1].deployments, 3);
  const int expected[][2] = {{1, 1}, {5, 5}, {5, 1}};
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(w[0].enemies[j].name, "Enemy " + std::to_string(j + 1));
    EXPECT_EQ(w[0].enemies[j].amount, expected[j][0]);
    EXPECT_EQ(w[0].enemies[j].groupSize, expected[j][1]);
  }
  // NaN compares false with every number, so a plain "less than the minimum" test would let it
  // through.
  spawner.spawnRate = std::nanf("");
  spawner.minTimeForNextDeployment = -1;
  spawner.OnValidate();
  EXPECT_FLOAT_EQ(spawner.spawnRate, 0.1f);
  EXPECT_FLOAT_EQ(spawner.minTimeForNextDeployment, 0.0f);
}

TEST_F(PerWaveCustomTest, GroupSizesAndDeploymentsBelowOneDoNotStopTheWave) {
  // Scene data that skipped the normalisation: counted as 1, so nothing divides by zero.
  PerWaveCustom& spawner = Site({Wave({Enemy(grunt, 3, 0)}, 0)});
  Step();
  spawner.StartWave();
  AdvanceSeconds(5);
  // Three groups of one, in a single deployment, at 0, 0.5 and 1 second; the wave ends at 2.1,
  // well within the 5 seconds.
  EXPECT_EQ(GroupSizes(), (std::vector<int>{1, 1, 1}));
  EXPECT_TRUE(spawner.IsWaveCompleted(0));
}

}  // namespace

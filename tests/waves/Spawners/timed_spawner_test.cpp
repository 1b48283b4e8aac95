// The timed spawner on virtual time: the weighted draw (with its edge at the
// total), the per-frame countdown, endless mode, the run notifications, and the
// normalisation on edit. Frames of 0.25 s keep the countdown exact.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "waves/SpawnSiteSupport.h"
#include "waves/WaveManager.h"

using namespace platform;
using Skirmora::Spawners::TimedSpawner;

namespace {

constexpr float kQuarterFrame = 0.25f;
// A world seed whose first random value is exactly 1.
constexpr std::uint64_t kSeedDrawingOne = 8280086;

// Hands the spawner-finished notifications to a wave manager, as the scene's
// bool listener does.
struct ForwardToManager : Skirmora::Events::IGameEventListener<bool> {
  explicit ForwardToManager(Skirmora::WaveManager& m) : manager(m) {}
  void OnEventRaised(bool val) override { manager.SpawnerFinished(val); }
  Skirmora::WaveManager& manager;
};

class TimedSpawnerTest : public robo::test::SpawnSiteTest {
 protected:
  TimedSpawner& Site(std::vector<TimedSpawner::EnemyWithWeight> list, float maxTime, float rate = 2) {
    return MakeSite<TimedSpawner>(SpawnerType::TimedSpawner, [&](TimedSpawner& s) {
      s.enemyList = std::move(list);
      s.maxTime = maxTime;
      s.spawnRate = rate;
    });
  }
  TimedSpawner::EnemyWithWeight Entry(GameObject* t, int groupSize, int weight) { return {"", t, groupSize, weight}; }
  void Frames(int n) { StepFrames(n, kQuarterFrame); }
};

TEST_F(TimedSpawnerTest, WeightedDrawFollowsTheWeightsAndNeverPicksWeightZero) {
  TimedSpawner& spawner = Site({Entry(grunt, 1, 1), Entry(brute, 1, 0), Entry(grunt, 1, 3)}, 0);
  Frames(1);
  int counts[3] = {0, 0, 0};
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) ++counts[spawner.GetEnemyIndex()];
  EXPECT_EQ(counts[1], 0);
  EXPECT_NEAR(static_cast<double>(counts[2]) / draws, 0.75, 0.03);
}

TEST_F(TimedSpawnerTest, ADrawLandingOnTheTotalTakesTheLastEntryWithAPositiveWeight) {
  Random twin(kSeedDrawingOne);
  ASSERT_EQ(twin.value(), 1.0f);
  struct Case {
    std::vector<int> weights;
    int expected;
  };
  const Case cases[] = {{{2}, 0}, {{1, 3}, 1}, {{0, 3, 0}, 1}, {{4, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weights.size());
    Reset(kSeedDrawingOne);
    MakeTemplates();
    std::vector<TimedSpawner::EnemyWithWeight> list;
    for (int w : c.weights) list.push_back(Entry(grunt, 1, w));
    TimedSpawner& spawner = Site(list, 0);
    EXPECT_EQ(spawner.GetEnemyIndex(), c.expected);
  }
}

TEST_F(TimedSpawnerTest, ADeploymentStepOnTheTotalPlacesTheLastPositiveEntry) {
  Reset(kSeedDrawingOne);
  MakeTemplates();
  TimedSpawner& spawner = Site({Entry(brute, 2, 1), Entry(grunt, 3, 2), Entry(brute, 1, 0)}, 0);
  Frames(1);
  spawner.StartWave();  // the first draw of the run is the value 1
  EXPECT_EQ(Units(*grunt).size(), 3u);
  EXPECT_TRUE(Units(*brute).empty());
}

TEST_F(TimedSpawnerTest, WithoutAPositiveWeightNothingIsPlacedAndTheRunStillEnds) {
  struct Case {
    const char* name;
    std::vector<int> weights;
  };
  for (const Case& c : {Case{"no entries", {}}, Case{"all weights zero", {0, 0}}}) {
    SCOPED_TRACE(c.name);
    Reset();
    MakeTemplates();
    raises.clear();
    std::vector<TimedSpawner::EnemyWithWeight> list;
    for (int w : c.weights) list.push_back(Entry(grunt, 1, w));
    TimedSpawner& spawner = Site(list, 2);
    Frames(1);
    EXPECT_EQ(spawner.GetEnemyIndex(), -1);
    spawner.StartWave();
    Frames(12);
    EXPECT_TRUE(Units(*grunt).empty());
    EXPECT_EQ(Count("deployed", 1), 0);
    EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "TimedSpawner on 'Site' has no enemy with a positive weight; nothing is placed"));
    EXPECT_EQ(FinishedTimes(true).size(), 1u);
    EXPECT_TRUE(spawner.IsSpawnerDone());
  }
}

TEST_F(TimedSpawnerTest, ALimitedRunPlacesAGroupAtOnceThenEveryIntervalUntilItsTimeIsUsedUp) {
  TimedSpawner& spawner = Site({Entry(grunt, 2, 1)}, 10, 2);
  Frames(1);
  const float t0 = world().time().time();
  spawner.StartWave();
  // The first group's announcements come before the run's start notification.
  ASSERT_GE(raises.size(), 5u);
  EXPECT_EQ(raises[0].event, "deployed");
  EXPECT_EQ(raises[1].event, "alive");
  EXPECT_EQ(raises[4].event, "finished");
  EXPECT_EQ(raises[4].value, 0);
  EXPECT_FALSE(spawner.IsSpawnerDone());
  Frames(60);
  const auto groups = Groups();
  ASSERT_EQ(groups.size(), 20u);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    EXPECT_FLOAT_EQ(groups[i].first, t0 + 0.5f * static_cast<float>(i));
    EXPECT_EQ(groups[i].second, 2);
  }
  ASSERT_EQ(FinishedTimes(true).size(), 1u);
  EXPECT_FLOAT_EQ(FinishedTimes(true)[0], t0 + 10.0f);
  EXPECT_TRUE(spawner.IsSpawnerDone());
  EXPECT_TRUE(spawner.IsWaveCompleted(3));
  EXPECT_LE(spawner.maxTime, 0.0f);
}

TEST_F(TimedSpawnerTest, EndlessModeNeverEnds) {
  TimedSpawner& spawner = Site({Entry(grunt, 1, 1)}, 0, 4);
  Frames(1);
  EXPECT_TRUE(spawner.IsEndless());
  spawner.StartWave();
  EXPECT_FLOAT_EQ(spawner.maxTime, 1.0f);
  Frames(400);  // 100 s
  EXPECT_EQ(Units(*grunt).size(), 401u);
  EXPECT_FLOAT_EQ(spawner.maxTime, 1.0f);
  EXPECT_TRUE(FinishedTimes(true).empty());
  EXPECT_FALSE(spawner.IsSpawnerDone());
}

TEST_F(TimedSpawnerTest, StartWaveWithANumberLogsAndStartsOnlyWhenNoRunIsInProgress) {
  TimedSpawner& spawner = Site({Entry(grunt, 1, 1)}, 5, 1);
  Frames(1);
  spawner.StartWave(5);
  EXPECT_TRUE(log().Contains(LogLevel::Info, "TimedSpawner does not have waves. Spawning like normal."));
  EXPECT_EQ(Units(*grunt).size(), 1u);
  Frames(1);
  spawner.StartWave(0);
  EXPECT_EQ(log().Count("TimedSpawner does not have waves. Spawning like normal."), 2u);
  EXPECT_EQ(Units(*grunt).size(), 1u);  // no restart during a run
  spawner.StartWave();                   // the parameterless form restarts at once
  EXPECT_EQ(Units(*grunt).size(), 2u);
  EXPECT_EQ(Count("finished", 0), 1);
}

TEST_F(TimedSpawnerTest, AGroupStandsAtOneStartPointMovedByTheFirstOffsets) {
  TimedSpawner& spawner = Site({Entry(grunt, 3, 1)}, 0);
  Frames(1);
  spawner.StartWave();
  auto units = Units(*grunt);
  ASSERT_EQ(units.size(), 3u);
  const Vector3 expected[] = {{9.425f, 0, -0.575f}, {10.575f, 0, -0.575f}, {9.425f, 0, 0.575f}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(units[i]->transform().position().x, expected[i].x, 1e-4f);
    EXPECT_NEAR(units[i]->transform().position().z, expected[i].z, 1e-4f);
  }
}

TEST_F(TimedSpawnerTest, WithoutASpawnerFinishedEventTheTimeNeverCountsDown) {
  TimedSpawner& spawner = Site({Entry(grunt, 1, 1)}, 2, 2);
  spawner.eventSpawnerFinished = nullptr;
  Frames(1);
  spawner.StartWave();
  for (int i = 0; i < 80; ++i) {
    EXPECT_TRUE(spawner.IsSpawnerDone());
    Frames(1);
  }
  EXPECT_FLOAT_EQ(spawner.maxTime, 2.0f);
  EXPECT_EQ(Units(*grunt).size(), 41u);
}

TEST_F(TimedSpawnerTest, ARateOfZeroPlacesTheFirstGroupAndNeverResumes) {
  TimedSpawner& spawner = Site({Entry(grunt, 1, 1)}, 0, 0);
  Frames(1);
  spawner.StartWave();
  Frames(2000);
  EXPECT_EQ(Units(*grunt).size(), 1u);
  EXPECT_TRUE(spawner.CurrentIEnumerator().IsRunning());
}

// A run whose time was used up places nothing; its start is announced at once
// and its end on the next frame, so the manager can finish again. The time is
// not given back.
TEST_F(TimedSpawnerTest, AStartAfterTheTimeIsUsedUpPlacesNothingAndEndsOnTheNextFrame) {
  TimedSpawner& spawner = Site({Entry(grunt, 1, 1)}, 1, 2);
  Frames(1);
  spawner.StartWave();
  Frames(8);
  ASSERT_TRUE(spawner.IsSpawnerDone());
  const std::size_t placed = Units(*grunt).size();
  raises.clear();
  spawner.StartWave();
  EXPECT_EQ(Units(*grunt).size(), placed);
  ASSERT_EQ(raises.size(), 1u);
  const float start = raises[0].time;
  EXPECT_EQ(raises[0], (robo::test::Raise{"finished", 0, start}));
  EXPECT_FALSE(spawner.IsSpawnerDone());
  Frames(1);
  ASSERT_EQ(raises.size(), 2u);
  EXPECT_EQ(raises[1], (robo::test::Raise{"finished", 1, start + kQuarterFrame}));
  EXPECT_TRUE(spawner.IsSpawnerDone());
  Frames(20);
  EXPECT_TRUE(spawner.IsSpawnerDone());
  EXPECT_EQ(Units(*grunt).size(), placed);
  EXPECT_LE(spawner.maxTime, 0.0f);
}

// The manager reports finished again after such a restart.
TEST_F(TimedSpawnerTest, TheManagerFinishesAgainAfterAUsedUpSpawnerIsRestarted) {
  Site({Entry(grunt, 1, 1)}, 1, 2);
  GameObject& managerObject = world().CreateGameObject("Manager");
  auto& manager = managerObject.AddComponent<Skirmora::WaveManager>(
      [&](Skirmora::WaveManager& m) { m.waveConfigurators = {configs[0]}; });
  ForwardToManager forward(manager);
  finished->RegisterListener(forward);
  Frames(1);
  manager.StartAllConfigWaves(-1);
  Frames(8);
  ASSERT_TRUE(manager.SpawnersFinished());
  manager.StartAllConfigWaves(-1);
  EXPECT_FALSE(manager.SpawnersFinished());
  Frames(2);
  EXPECT_TRUE(manager.SpawnersFinished());
  finished->UnregisterListener(forward);
}

// A listener that restarts the spawner whenever it ends ("loop this spawner"):
// once the time is used up, each restart ends on the next frame, so the loop
// goes round once per frame and never recurses inside one call.
TEST_F(TimedSpawnerTest, ASpawnerLoopedFromItsOwnEndRestartsOncePerFrame) {
  TimedSpawner& spawner = Site({Entry(grunt, 1, 1)}, 1, 2);
  struct Loop : Skirmora::Events::IGameEventListener<bool> {
    TimedSpawner* spawner = nullptr;
    std::vector<std::int64_t> restartFrames;
    int depth = 0, deepest = 0;
    void OnEventRaised(bool done) override {
      if (!done) return;
      const std::int64_t frame = World::Current().time().frameCount();
      // Guard for the test only: without it a recursing spawner would exhaust the stack.
      if (std::count(restartFrames.begin(), restartFrames.end(), frame) >= 20) return;
      restartFrames.push_back(frame);
      ++depth;
      deepest = std::max(deepest, depth);
      spawner->StartWave();
      --depth;
    }
  } loop;
  loop.spawner = &spawner;
  finished->RegisterListener(loop);
  Frames(1);
  spawner.StartWave();
  Frames(20);
  finished->UnregisterListener(loop);
  ASSERT_GE(loop.restartFrames.size(), 10u);
  EXPECT_EQ(loop.deepest, 1);
  for (std::size_t i = 1; i < loop.restartFrames.size(); ++i)
    EXPECT_EQ(loop.restartFrames[i], loop.restartFrames[i - 1] + 1) << "restart " << i;
  EXPECT_EQ(Units(*grunt).size(), 2u);  // the first run's groups at 0 and 0.5 s
}

TEST_F(TimedSpawnerTest, NormalisationOnEdit) {
  TimedSpawner& spawner = Site({Entry(grunt, 0, -2), Entry(brute, 4, 5)}, -3, -1);
  spawner.OnValidate();
  EXPECT_FLOAT_EQ(spawner.maxTime, 0.0f);
  EXPECT_FLOAT_EQ(spawner.spawnRate, 0.1f);
  EXPECT_EQ(spawner.enemyList[0].name, "Enemy 1");
  EXPECT_EQ(spawner.enemyList[0].groupSize, 1);
  EXPECT_EQ(spawner.enemyList[0].weight, 0);
  EXPECT_EQ(spawner.enemyList[1].name, "Enemy 2");
  EXPECT_EQ(spawner.enemyList[1].groupSize, 4);
  EXPECT_EQ(spawner.enemyList[1].weight, 5);
  spawner.spawnRate = 0;
  spawner.OnValidate();
  EXPECT_FLOAT_EQ(spawner.spawnRate, 0.0f);  // a rate of exactly 0 stays
}

}  // namespace

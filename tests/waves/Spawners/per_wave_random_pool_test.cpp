// The per-wave random-pool spawner: shares per deployment, groups cut to what is
// left, deployments that end at once, one total per wave, a wave without entries,
// and the normalisation on edit.

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "waves/SpawnSiteSupport.h"

using namespace platform;
using Skirmora::Spawners::PerWaveRandomPool;

namespace {

constexpr float kInterval = 0.5f;  // spawnRate 2

class PerWaveRandomPoolTest : public robo::test::SpawnSiteTest {
 protected:
  PerWaveRandomPool& Site(std::vector<PerWaveRandomPool::SingleWave> waves, bool autoDeploy = true) {
    return MakeSite<PerWaveRandomPool>(SpawnerType::PerWaveRandomPool, [&](PerWaveRandomPool& s) {
      s.enemyWaves = std::move(waves);
      s.spawnRate = 2;
      s.autoDeploy = autoDeploy;
    });
  }
  PerWaveRandomPool::SingleWave Wave(std::vector<PerWaveRandomPool::EnemyCount> enemies, int poolSize,
                                     int deployments) {
    return {"", std::move(enemies), poolSize, deployments};
  }
  PerWaveRandomPool::EnemyCount Enemy(GameObject* t, int groupSize) { return {"", t, groupSize}; }
};

TEST_F(PerWaveRandomPoolTest, GroupsAreDrawnAtRandomAndTheLastIsCutToWhatIsLeft) {
  std::set<std::vector<int>> seen;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Reset(seed);
    MakeTemplates();
    raises.clear();
    PerWaveRandomPool& spawner = Site({Wave({Enemy(grunt, 4), Enemy(brute, 3)}, 10, 1)});
    Step();
    const float t0 = world().time().time();
    spawner.StartWave();
    AdvanceSeconds(10);
    const std::vector<int> sizes = GroupSizes();
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0), 10);
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_TRUE(sizes[i] == 4 || sizes[i] == 3);
    const auto groups = Groups();
    for (std::size_t i = 0; i < groups.size(); ++i)
      EXPECT_NEAR(groups[i].first, t0 + kInterval * static_cast<float>(i), 1e-4f);
    // The deployment ends right after the wait that follows its last group.
    ASSERT_EQ(FinishedTimes(true).size(), 1u);
    EXPECT_NEAR(FinishedTimes(true)[0], groups.back().first + kInterval, 1e-4f);
    EXPECT_EQ(Units(*grunt).size() + Units(*brute).size(), 10u);
    seen.insert(sizes);
  }
  EXPECT_GT(seen.size(), 1u);
}

TEST_F(PerWaveRandomPoolTest, SharesPerDeployment) {
  struct Case {
    int poolSize, deployments;
    std::vector<int> perDeployment;
  };
  for (const Case& c : {Case{10, 3, {3, 3, 4}}, Case{10, 1, {10}}, Case{7, 2, {3, 4}}}) {
    SCOPED_TRACE(std::to_string(c.poolSize) + " / " + std::to_string(c.deployments));
    Reset();
    MakeTemplates();
    PerWaveRandomPool& spawner = Site({Wave({Enemy(grunt, 2)}, c.poolSize, c.deployments)}, false);
    Step();
    for (int expected : c.perDeployment) {
      const std::size_t before = Units(*grunt).size();
      spawner.StartWave();
      AdvanceSeconds(10);
      EXPECT_EQ(static_cast<int>(Units(*grunt).size() - before), expected);
    }
    EXPECT_TRUE(spawner.IsWaveCompleted(0));
    EXPECT_EQ(spawner.CurrentWave(), 1);
  }
}

TEST_F(PerWaveRandomPoolTest, ADeploymentWithAShareOfZeroEndsInsideItsStart) {
  PerWaveRandomPool& spawner = Site({Wave({Enemy(grunt, 1)}, 2, 3)}, false);
  Step();
  spawner.StartWave();
  EXPECT_EQ(spawner.CurrentDeployment(), 2);
  spawner.StartWave();
  EXPECT_EQ(spawner.CurrentDeployment(), 3);
  EXPECT_TRUE(Units(*grunt).empty());
  spawner.StartWave();
  AdvanceSeconds(5);
  EXPECT_EQ(Units(*grunt).size(), 2u);
  EXPECT_TRUE(spawner.IsWaveCompleted(0));
}

TEST_F(PerWaveRandomPoolTest, WithAutoDeployZeroShareDeploymentsScheduleTheNextOneStraightAway) {
  PerWaveRandomPool& spawner = Site({Wave({Enemy(grunt, 1)}, 2, 3)});
  Step();
  const float t0 = world().time().time();
  spawner.StartWave();
  EXPECT_TRUE(spawner.IsInvoking("StartWave"));
  Step();  // the delayed call (delay 0) runs the second deployment, which schedules the third
  Step();
  const auto groups = Groups();
  ASSERT_FALSE(groups.empty());
  EXPECT_NEAR(groups[0].first, t0 + 0.2f, 1e-4f);
  AdvanceSeconds(5);
  EXPECT_EQ(Units(*grunt).size(), 2u);
  EXPECT_EQ(FinishedTimes(true).size(), 1u);
}

// As for the custom spawner: a deployment counter past the started wave's
// deployments makes it that wave's last deployment, and the wave completes.
TEST_F(PerWaveRandomPoolTest, AShortWaveStartedWhileALongerOneIsMidWayCompletes) {
  PerWaveRandomPool& spawner = Site({Wave({Enemy(grunt, 1)}, 4, 2), Wave({Enemy(brute, 1)}, 3, 1)});
  Step();
  spawner.StartWave();
  for (int i = 0; i < 100 && !(spawner.CurrentDeployment() == 2 && Units(*grunt).size() == 3u); ++i) Step();
  ASSERT_EQ(spawner.CurrentDeployment(), 2);
  ASSERT_EQ(Units(*grunt).size(), 3u);

  spawner.StartWave(1);
  AdvanceSeconds(30);
  EXPECT_EQ(Units(*brute).size(), 3u);
  EXPECT_EQ(Units(*grunt).size(), 3u);
  EXPECT_TRUE(spawner.IsWaveCompleted(1));
  EXPECT_TRUE(spawner.IsSpawnerDone());
  EXPECT_EQ(spawner.CurrentWave(), 1);
  EXPECT_EQ(spawner.CurrentDeployment(), 1);
  EXPECT_EQ(Count("finished", 1), 1);
}

TEST_F(PerWaveRandomPoolTest, AGroupSizeAboveTheShareGivesOneGroupOfTheShare) {
  PerWaveRandomPool& spawner = Site({Wave({Enemy(grunt, 5)}, 3, 1)});
  Step();
  spawner.StartWave();
  AdvanceSeconds(5);
  EXPECT_EQ(GroupSizes(), (std::vector<int>{3}));
}

TEST_F(PerWaveRandomPoolTest, TotalsAreOnePerWaveAndOnlyWithEndPoints) {
  PerWaveRandomPool& spawner = Site({Wave({Enemy(grunt, 1), Enemy(brute, 1)}, 12, 1), Wave({Enemy(grunt, 2)}, 8, 2)});
  spawner.eventTotalEnemies = total.get();
  auto& config = *spawner.GetComponent<Skirmora::WaveConfigurator>();
  config.endPointsType = Skirmora::WaveConfigurator::EndPointsType::Enabled;
  config.AddEndPointComponents();
  PerWaveRandomPool& plain = Site({Wave({Enemy(grunt, 1)}, 5, 1)});
  plain.eventTotalEnemies = total.get();
  Step();
  std::vector<int> totals;
  for (const auto& r : raises)
    if (r.event == "total") totals.push_back(r.value);
  EXPECT_EQ(totals, (std::vector<int>{12, 8}));
}

TEST_F(PerWaveRandomPoolTest, WaveMessages) {
  PerWaveRandomPool& spawner = Site({Wave({Enemy(grunt, 1)}, 1, 1)});
  Step();
  spawner.StartWave(-1);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Given wave number is invalid"));
  spawner.StartWave();
  AdvanceSeconds(2);
  spawner.StartWave();
  EXPECT_TRUE(log().Contains(LogLevel::Info, "Final wave already reached. No more waves left!"));
  EXPECT_EQ(Units(*grunt).size(), 1u);
}

// A wave without entries has nothing to draw from: the share is skipped with an
// error and the wave still completes, so the site (and a manager counting it)
// finishes.
TEST_F(PerWaveRandomPoolTest, AWaveWithoutEntriesSkipsItsShareAndStillCompletes) {
  PerWaveRandomPool& spawner = Site({Wave({}, 6, 2)});
  Step();
  const float t0 = world().time().time();
  spawner.StartWave();
  EXPECT_FALSE(spawner.IsSpawnerDone());
  AdvanceSeconds(5);
  EXPECT_TRUE(raises.size() >= 2u);
  EXPECT_EQ(Count("deployed", 1), 0);
  ASSERT_EQ(FinishedTimes(true).size(), 1u);
  // Each deployment ends one interval after it began, as if its share had been placed.
  EXPECT_NEAR(FinishedTimes(true)[0], t0 + 2 * kInterval, 1e-4f);
  EXPECT_TRUE(spawner.IsWaveCompleted(0));
  EXPECT_TRUE(spawner.IsSpawnerDone());
  EXPECT_EQ(spawner.CurrentWave(), 1);
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 2u);
  EXPECT_TRUE(log().Contains(
      LogLevel::Error, "PerWaveRandomPool on 'Site': wave 1 has no enemies to draw from; 3 units of this deployment are not placed"));
}

TEST_F(PerWaveRandomPoolTest, NormalisationOnEdit) {
  PerWaveRandomPool& spawner = Site({});
  spawner.spawnRate = 0;
  spawner.minTimeForNextDeployment = -2;
  spawner.maxTimeForNextDeployment = 3;
  spawner.enemyWaves = {Wave({Enemy(grunt, 0), Enemy(grunt, 9)}, 4, 0), Wave({Enemy(grunt, 3)}, 0, 2)};
  spawner.OnValidate();
  EXPECT_FLOAT_EQ(spawner.spawnRate, 0.1f);
  EXPECT_FLOAT_EQ(spawner.minTimeForNextDeployment, 0.0f);
  const auto& w = spawner.enemyWaves;
  EXPECT_EQ(w[0].name, "Wave 1");
  EXPECT_EQ(w[0].enemies[0].name, "Enemy 1");
  EXPECT_EQ(w[0].enemies[1].name, "Enemy 2");
  EXPECT_EQ(w[0].enemies[0].groupSize, 1);
  EXPECT_EQ(w[0].enemies[1].groupSize, 4);
  EXPECT_EQ(w[0].deployments, 1);
  // The entries come first: a pool size of 0 first lowers the group size to it,
  // and only then is raised to 1; the next normalisation lifts the group size back.
  EXPECT_EQ(w[1].poolSize, 1);
  EXPECT_EQ(w[1].enemies[0].groupSize, 0);
  spawner.OnValidate();
  EXPECT_EQ(spawner.enemyWaves[1].enemies[0].groupSize, 1);
}

}  // namespace

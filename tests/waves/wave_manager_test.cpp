// The wave manager: starting every configurator's spawner, counting finished
// spawners at each notification through a bool listener, auto-find, and the
// notifications it ignores.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "waves/Events/BoolEventListener.h"
#include "waves/SpawnSiteSupport.h"
#include "waves/WaveManager.h"

using namespace platform;
using namespace Skirmora;
using Spawners::PerWaveCustom;

namespace {

// A spawner that records how it was started.
class FakeSpawner : public Behaviour<FakeSpawner>, public Spawners::ISpawner {
 public:
  // Must be set before any start, since both StartWave methods write through it.
  std::vector<std::string>* calls = nullptr;
  void StartWave() override { calls->push_back(name() + " StartWave()"); }
  void StartWave(int wave) override { calls->push_back(name() + " StartWave(" + std::to_string(wave) + ")"); }
  void SetEndPoint(const Ref<GameObject>&, GameObject&, int) override {}
  bool IsSpawnerDone() override { return true; }
  bool IsWaveCompleted(int) override { return true; }
};

class WaveManagerTest : public robo::test::SpawnSiteTest {
 protected:
  // The listener passes the finished event on to SpawnerFinished of m, so the manager has to be
  // added first.
  WaveManager& Manager(bool autoFind = true) {
    GameObject& o = world().CreateGameObject("Manager");
    WaveManager& m = o.AddComponent<WaveManager>([&](WaveManager& w) { w.autoFindConfigs = autoFind; });
    o.AddComponent<Events::BoolEventListener>([&](Events::BoolEventListener& l) {
      l.gameEvent = finished.get();
      l.response.AddListener(m, "SpawnerFinished");
    });
    return m;
  }
  // Sites differ only in name and amount, so a larger amount means a longer run.
  PerWaveCustom& Site(const char* name, int amount) {
    return MakeSite<PerWaveCustom>(
        SpawnerType::PerWaveCustom,
        [&](PerWaveCustom& s) {
          s.enemyWaves = {{"", {{"", grunt, amount, 1}}, 1}};
          s.spawnRate = 2;
        },
        {0, 0, 0}, name);
  }
};

TEST_F(WaveManagerTest, OneSiteFinishesAtTheNotificationAfterItsRunEnds) {
  WaveManager& m = Manager();
  PerWaveCustom& s = Site("A", 2);
  Step();
  ASSERT_EQ(m.WaveConfigurators().size(), 1u);
  EXPECT_FALSE(m.SpawnersStarted());
  m.StartAllConfigWaves(-1);
  EXPECT_TRUE(m.SpawnersStarted());
  EXPECT_FALSE(m.SpawnersFinished());
  // The manager may not report finished while the spawner still runs; it has to do so in the same
  // step in which the spawner gets done.
  while (!s.IsSpawnerDone()) {
    EXPECT_FALSE(m.SpawnersFinished());
    Step();
  }
  EXPECT_TRUE(m.SpawnersFinished());
  EXPECT_EQ(m.AmountSpawnersFinished(), 1);
}

TEST_F(WaveManagerTest, ThreeSitesFinishingInTurnAreCountedAtEachNotification) {
  WaveManager& m = Manager();
  Site("A", 1);
  Site("B", 3);
  Site("C", 5);
  Step();
  m.StartAllConfigWaves(0);
  std::vector<int> amounts;
  std::vector<bool> finishedAt;
  int seen = 0;
  for (int i = 0; i < 100; ++i) {
    Step();
    // The manager is sampled only after steps that brought a new finished notification. Amounts of
    // 1, 3 and 5 end in different steps, so three samples come out: 1, 2 and 3 finished, with only
    // the last one true.
    if (Count("finished", 1) > seen) {
      seen = Count("finished", 1);
      amounts.push_back(m.AmountSpawnersFinished());
      finishedAt.push_back(m.SpawnersFinished());
    }
  }
  EXPECT_EQ(amounts, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(finishedAt, (std::vector<bool>{false, false, true}));

  // The next start sets everything back.
  m.StartAllConfigWaves(-1);
  EXPECT_EQ(m.AmountSpawnersFinished(), 0);
  EXPECT_FALSE(m.SpawnersFinished());
}

TEST_F(WaveManagerTest, MinusOneStartsTheNextDeploymentAnyOtherNumberThatWave) {
  std::vector<std::string> calls;
  // Auto-find is off, so the list holds just the two entries added below, and the expected calls
  // follow their order.
  WaveManager& m = Manager(false);
  for (const char* name : {"first", "second"}) {
    GameObject& o = world().CreateGameObject(name);
    o.AddComponent<FakeSpawner>([&](FakeSpawner& f) { f.calls = &calls; });
    m.waveConfigurators.emplace_back(&o.AddComponent<WaveConfigurator>());
  }
  Step();
  m.StartAllConfigWaves(-1);
  m.StartAllConfigWaves(0);
  m.StartAllConfigWaves(4);
  // Wave 0 is a wave number like 4; only -1 leads to StartWave() without an argument.
  EXPECT_EQ(calls, (std::vector<std::string>{"first StartWave()", "second StartWave()", "first StartWave(0)",
                                             "second StartWave(0)", "first StartWave(4)", "second StartWave(4)"}));
}

TEST_F(WaveManagerTest, AutoFindAppendsToTheConfiguredListWithoutRemovingDuplicates) {
  WaveManager& m = Manager();
  PerWaveCustom& s = Site("A", 4);
  // Listed by hand before the first step, then found again by auto-find in it, so the same
  // configurator holds both entries.
  m.waveConfigurators.emplace_back(configs[0]);
  Step();
  ASSERT_EQ(m.WaveConfigurators().size(), 2u);
  EXPECT_EQ(m.WaveConfigurators()[0], m.WaveConfigurators()[1]);
  m.StartAllConfigWaves(-1);
  // Started twice: the second start restarts the deployment, so its first group comes twice.
  EXPECT_EQ(Units(*grunt).size(), 2u);
  EXPECT_EQ(Count("finished", 0), 1);
  AdvanceSeconds(5);
  EXPECT_TRUE(s.IsSpawnerDone());
  EXPECT_TRUE(m.SpawnersFinished());
  // Entries are counted, not sites: one finished spawner under two entries gives 2.
  EXPECT_EQ(m.AmountSpawnersFinished(), 2);
}

TEST_F(WaveManagerTest, NotificationsBeforeTheFirstStartAndFalseOnesAreIgnored) {
  WaveManager& m = Manager();
  Site("A", 1);
  Step();
  // The site has not been started, so even a true notification may not count.
  m.SpawnerFinished(true);
  EXPECT_EQ(m.AmountSpawnersFinished(), 0);
  EXPECT_FALSE(m.SpawnersFinished());
  m.StartAllConfigWaves(-1);
  m.SpawnerFinished(false);
  EXPECT_EQ(m.AmountSpawnersFinished(), 0);
  EXPECT_FALSE(m.SpawnersFinished());
}

TEST_F(WaveManagerTest, ASiteThatNoLongerExistsCountsAsDone) {
  WaveManager& m = Manager();
  Site("A", 1);
  PerWaveCustom& b = Site("B", 1);
  Step();
  // Destroyed after auto-find has listed it, which leaves the manager with an entry whose object
  // is gone.
  world().DestroyImmediate(b.gameObject());
  m.StartAllConfigWaves(-1);
  AdvanceSeconds(3);
  // B never runs and sends nothing, so A's notification has to count both: A as done and B as
  // gone.
  EXPECT_EQ(m.AmountSpawnersFinished(), 2);
  EXPECT_TRUE(m.SpawnersFinished());
}

}  // namespace

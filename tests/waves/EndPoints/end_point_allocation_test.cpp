// Units sent to end points come from warm pools: once a few waves of a template
// have been placed and removed, placing more of them, each with its own
// destination and path, allocates nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/Navigation.h"
#include "support/AllocationCount.h"
#include "waves/EndPoints/SetAgentDestination.h"
#include "waves/SpawnSiteSupport.h"

using namespace platform;
using Skirmora::Spawners::PerWaveCustom;

namespace {

// Objects made and destroyed come from the engine's pool, which builds with the
// address sanitizer leave out on purpose.
#define SKIP_WITHOUT_POOLING() \
  if (!pool::Pooling()) GTEST_SKIP() << "engine objects use the global allocator in this build"

constexpr int kUnits = 240;
constexpr int kGroupSize = 16;
constexpr int kWaves = 20;

// A 60 x 60 ground with a wall across the middle that has two gaps, so paths
// bend; five end points beyond the wall, one of them walled in (a partial path,
// so the first units that draw it drop it from the template's list).
class EndPointAllocationTest : public robo::test::SpawnSiteTest {
 protected:
  EndPointAllocationTest() {
    NavGrid grid({-30, 0, -30}, 1.0f, 60, 60);
    grid.SetBlockedArea({-30, 0, -0.5f}, {29.5f, 0, 0.5f});
    grid.SetBlockedArea({-20.5f, 0, -0.5f}, {-18.5f, 0, 0.5f}, false);
    grid.SetBlockedArea({14.5f, 0, -0.5f}, {16.5f, 0, 0.5f}, false);
    for (int x = 40; x <= 44; ++x)
      for (int z = 50; z <= 54; ++z)
        if (x == 40 || x == 44 || z == 50 || z == 54) grid.SetBlocked(x, z);
    world().CreateGameObject("NavMesh").AddComponent<NavMeshSurface>([&](NavMeshSurface& s) { s.grid = grid; });
    grunt->AddComponent<NavMeshAgent>();
    spawner = &MakeSite<PerWaveCustom>(
        SpawnerType::PerWaveCustom,
        [&](PerWaveCustom& s) {
          for (int w = 0; w < kWaves; ++w) s.enemyWaves.push_back({"", {{"", grunt, kUnits, kGroupSize}}, 1});
          s.spawnRate = 1000.0f;  // one group per frame
          s.autoDeploy = false;
          s.enemyParentObject = "Enemies";
        },
        {0, 0, -20});
    world().CreateGameObject("Enemies");
    auto& config = *spawner->GetComponent<Skirmora::WaveConfigurator>();
    config.endPointsType = Skirmora::WaveConfigurator::EndPointsType::Enabled;
    config.AddEndPointComponents();
    auto& ep = *spawner->GetComponent<Skirmora::EndPoints::EndPoint>();
    const Vector3 at[] = {{-25, 0, 20}, {-5, 0, 25}, {5, 0, 10}, {22, 0, 18}, {12.5f, 0, 22.5f}};
    for (const Vector3& p : at) {
      GameObject& point = world().CreateGameObject("End " + std::to_string(ep.endPoints.size()));
      point.transform().SetPosition(p);
      ep.endPoints.push_back({"", &point.transform(), {}});
    }
    // The site's events are recorded (SpawnSiteTest); the record is not the
    // spawner's to allocate.
    raises.reserve(static_cast<std::size_t>(kWaves) * kUnits * 3);
    Step(kFrame);  // the spawner sets itself up
  }

  // Places one wave; its first units walk for a few frames meanwhile.
  void PlaceWave() {
    const int wave = nextWave++;
    spawner->StartWave(wave);
    while (!spawner->IsWaveCompleted(wave)) Step(kFrame);
  }
  // Whether every unit of the wave was placed and walks to an end point.
  bool AllWalking() {
    placed = 0;
    walking = 0;
    for (GameObject* unit : Units(*grunt)) {
      ++placed;
      walking += unit->GetComponent<NavMeshAgent>()->hasPath() ? 1 : 0;
    }
    return placed == kUnits && walking == kUnits;
  }
  void RemoveWave() {
    for (GameObject* unit : Units(*grunt)) world().Destroy(*unit);
    Step(kFrame);
  }

  static constexpr float kFrame = 1.0f / 60.0f;
  PerWaveCustom* spawner = nullptr;
  int nextWave = 0;
  int placed = 0;
  int walking = 0;
};

TEST_F(EndPointAllocationTest, UnitsWithEndPointsFromAWarmTemplateAllocateNothing) {
  SKIP_WITHOUT_POOLING();
  {
    // The count moves only where the program counts allocations.
    const std::uint64_t before = robo::test::AllocationCount();
    auto probe = std::make_unique<int>(1);
    ASSERT_GT(robo::test::AllocationCount(), before) << "this program does not count allocations";
  }
  for (int k = 0; k < 5; ++k) {
    PlaceWave();
    ASSERT_TRUE(AllWalking()) << "warm-up wave " << k << ": " << placed << " placed, " << walking << " walking";
    RemoveWave();
  }
  std::uint64_t allocations = 0;
  for (int k = 0; k < 5; ++k) {
    const std::uint64_t before = robo::test::AllocationCount();
    PlaceWave();
    allocations += robo::test::AllocationCount() - before;
    ASSERT_TRUE(AllWalking()) << "wave " << k << ": " << placed << " placed, " << walking << " walking";
    RemoveWave();
  }
  EXPECT_EQ(allocations, 0u) << static_cast<double>(allocations) / (5.0 * kUnits) << " per unit";
  // The walled-in end point was dropped; the others stayed.
  EXPECT_EQ(spawner->GetComponent<Skirmora::EndPoints::EndPoint>()->GetEndPoints(grunt)->size(), 4u);
}

}  // namespace

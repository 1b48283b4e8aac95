// The statistics display, the spawn button that follows the wave manager, and
// units removed on a trigger contact with a chosen layer, wired as a scene wires
// them: event listeners whose responses call the components' handlers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Triggers.h"
#include "platform/presentation/UI.h"
#include "waves/Demo/DestroyWhenCollisionWithLayer.h"
#include "waves/Demo/DisplayStats.h"
#include "waves/Demo/ManagerSpawnButton.h"
#include "waves/Events/BoolEventListener.h"
#include "waves/Events/IntEventListener.h"
#include "waves/SpawnSiteSupport.h"
#include "waves/WaveManager.h"

using namespace platform;
using namespace Skirmora;
using Spawners::PerWaveCustom;

namespace {

// Spawn sites, shared integer events, labels, trigger boxes and a button are wired together here,
// and the tests read the outcome from label texts and the button's state. A site raises an event,
// a listener on the Stats object passes the value to DisplayStats by handler name, and
// DisplayStats writes the label. Units are copies of the grunt template, so the removal component
// added to the template comes with them. Tests that use a site step once after making it, before
// they read totals or start a wave.
constexpr int kGoalLayer = 9;

class DemoTest : public robo::test::SpawnSiteTest {
 protected:
  // The removal component gets the alive event so that a unit it removes lowers the alive count.
  // The labels are made before DisplayStats because its setup callback stores pointers to them.
  DemoTest() {
    Triggers::Install(world());
    grunt->AddComponent<Demo::DestroyWhenCollisionWithLayer>([&](Demo::DestroyWhenCollisionWithLayer& d) {
      d.layersToCollideWith = {3, kGoalLayer};
      d.eventAliveEnemies = alive.get();
    });
    GameObject& ui = world().CreateGameObject("Stats");
    totalLabel = &world().CreateGameObject("Total", &ui.transform()).AddComponent<Text>();
    deployedLabel = &world().CreateGameObject("Deployed", &ui.transform()).AddComponent<Text>();
    aliveLabel = &world().CreateGameObject("Alive", &ui.transform()).AddComponent<Text>();
    stats = &ui.AddComponent<Demo::DisplayStats>([&](Demo::DisplayStats& d) {
      d.totalEnemiesText = totalLabel;
      d.deployedEnemiesText = deployedLabel;
      d.AliveEnemiesText = aliveLabel;
    });
    Listen(ui, *total, "SetTotalEnemies");
    Listen(ui, *deployed, "SetDeployedEnemies");
    Listen(ui, *alive, "SetAliveEnemies");
  }
  // Binds to *stats, so stats must be assigned before the first call. The event is set inside the
  // setup callback because a listener registers when it is enabled; set later, it would wait for
  // the next enable.
  void Listen(GameObject& o, Events::IntEvent& e, const char* handler) {
    o.AddComponent<Events::IntEventListener>([&](Events::IntEventListener& l) {
      l.gameEvent = &e;
      l.response.AddListener(*stats, handler);
    });
  }
  // One wave with one group, whose size equals the unit count. Site("A", 10) therefore places all
  // 10 units in a single group rather than spread over time.
  PerWaveCustom& Site(const char* name, int amount, const char* parent = "") {
    PerWaveCustom& s = MakeSite<PerWaveCustom>(
        SpawnerType::PerWaveCustom,
        [&](PerWaveCustom& p) {
          p.enemyWaves = {{"", {{"", grunt, amount, amount}}, 1}};
          p.spawnRate = 2;
          // A name here makes the placed units children of that object, which lets a test count
          // the remaining units through childCount().
          p.enemyParentObject = parent;
          p.eventTotalEnemies = total.get();
        },
        {0, 0, 0}, name);
    auto& config = *s.GetComponent<WaveConfigurator>();
    config.endPointsType = WaveConfigurator::EndPointsType::Enabled;
    config.AddEndPointComponents();
    return s;
  }
  // The box is 2 wide on each axis, so it reaches 1 unit either way from its position.
  GameObject& Goal(Vector3 at, int layer = kGoalLayer) {
    GameObject& g = world().CreateGameObject("Goal");
    g.layer = layer;
    g.transform().SetPosition(at);
    g.AddComponent<BoxCollider>([](BoxCollider& b) {
      b.isTrigger = true;
      b.size = {2, 2, 2};
    });
    return g;
  }

  Text* totalLabel = nullptr;
  Text* deployedLabel = nullptr;
  Text* aliveLabel = nullptr;
  Demo::DisplayStats* stats = nullptr;
};

// Both sites raise the same event with their own amount, and the display sums them: 12 + 8 = 20.
// No wave is started, so the total comes from setup alone.
TEST_F(DemoTest, TotalsOfTwoSitesAddUp) {
  Site("A", 12);
  Site("B", 8);
  Step();
  EXPECT_EQ(totalLabel->text, "Total Enemies: 20");
  EXPECT_EQ(stats->totalEnemiesAmount, 20);
}

TEST_F(DemoTest, UnitsThatReachTheGoalLayerAreRemovedAndCountedAsGone) {
  PerWaveCustom& s = Site("A", 10);
  // Placed 50 away from the site, so no unit touches it until the test moves one there.
  GameObject& goal = Goal({50, 0, 0});
  Step();
  s.StartWave();
  // Read without a Step in between: the labels are updated while StartWave runs.
  EXPECT_EQ(deployedLabel->text, "Deployed Enemies: 10");
  EXPECT_EQ(aliveLabel->text, "Alive Enemies: 10");
  auto units = Units(*grunt);
  ASSERT_EQ(units.size(), 10u);
  for (std::size_t i = 0; i < 3; ++i) units[i]->transform().SetPosition(goal.transform().position());
  // The contact is noticed during this frame, leaving 10 - 3 = 7 units. The deployed count stays
  // at 10 because it counts placements, not survivors.
  Step();
  EXPECT_EQ(Units(*grunt).size(), 7u);
  EXPECT_EQ(aliveLabel->text, "Alive Enemies: 7");
  EXPECT_EQ(deployedLabel->text, "Deployed Enemies: 10");

  // Merely deactivated also counts as one fewer alive.
  Units(*grunt)[0]->SetActive(false);
  EXPECT_EQ(aliveLabel->text, "Alive Enemies: 6");
}

TEST_F(DemoTest, OnlyTheChosenLayersRemoveAUnitAndAnEmptyListNeverDoes) {
  Ref<GameObject> unit(world().Instantiate(*grunt, {0, 0, 0}, Quaternion::identity()));
  Ref<GameObject> bare(world().Instantiate(*grunt, {20, 0, 0}, Quaternion::identity()));
  // Clears the list of this one copy; the other unit keeps {3, 9}.
  bare->GetComponent<Demo::DestroyWhenCollisionWithLayer>()->layersToCollideWith.clear();
  // Layer 4 is in neither list, and the goal on layer 9 meets the unit whose list is empty, so
  // both must survive the frames that follow.
  Goal({0, 0, 0}, 4);
  Goal({20, 0, 0}, kGoalLayer);
  StepFrames(3);
  EXPECT_TRUE(unit);
  EXPECT_TRUE(bare);
  Goal({0, 0, 0}, 3);
  Step();
  EXPECT_FALSE(unit);
}

TEST_F(DemoTest, TheSpawnButtonStaysOffUntilTheSpawnersFinishedAndNoUnitIsLeft) {
  GameObject& managerObject = world().CreateGameObject("Manager");
  WaveManager& manager = managerObject.AddComponent<WaveManager>();
  GameObject& buttonObject = world().CreateGameObject("Spawn button");
  Button& button = buttonObject.AddComponent<Button>();
  button.AddListener(manager, "StartAllConfigWaves", -1);
  auto& control = managerObject.AddComponent<Demo::ManagerSpawnButton>([&](Demo::ManagerSpawnButton& b) {
    b.button = &button;
  });
  managerObject.AddComponent<Events::BoolEventListener>([&](Events::BoolEventListener& l) {
    l.gameEvent = finished.get();
    // Responses run in the order added, so the manager has handled the notification before the
    // button's control receives it.
    l.response.AddListener(manager, "SpawnerFinished");
    l.response.AddListener(control, "SetButtonInteractable");
  });
  PerWaveCustom& s = Site("A", 2, "Manager");
  Step();
  // Nothing in the test assigns the manager; the control found it on its own object.
  EXPECT_EQ(control.Manager().get(), &manager);

  button.Click();
  EXPECT_FALSE(button.interactable);
  EXPECT_EQ(managerObject.transform().childCount(), 2u);
  AdvanceSeconds(3);
  ASSERT_TRUE(s.IsSpawnerDone());
  ASSERT_TRUE(manager.SpawnersFinished());
  // The spawners are done by now, so these extra frames show that it is the remaining children
  // that hold the button back.
  StepFrames(5);
  EXPECT_FALSE(button.interactable);  // units are still standing under the manager

  world().Destroy(managerObject.transform().GetChild(0)->gameObject());
  Step();
  EXPECT_FALSE(button.interactable);
  // Index 0 is now the second unit, since the first left the hierarchy in the step before.
  world().Destroy(managerObject.transform().GetChild(0)->gameObject());
  Step();  // destroyed at the end of this frame
  EXPECT_FALSE(button.interactable);
  Step();  // the first frame without children
  EXPECT_TRUE(button.interactable);

  // A true notification never switches it on by itself, and false only while running.
  control.SetButtonInteractable(false);
  EXPECT_TRUE(button.interactable);
}

}  // namespace

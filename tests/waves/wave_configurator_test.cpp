// The configurator's adding operations and RemoveAllComponents: which component
// each kind adds, what a kind change replaces, what stays, and the script
// references looked up on start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WorldFixture.h"
#include "waves/EndPoints/EndPoint.h"
#include "waves/Formations/SquareGroupFormation.h"
#include "waves/SpawnerPickers/InOrderSpawner.h"
#include "waves/SpawnerPickers/RandomGuaranteedSpawner.h"
#include "waves/SpawnerPickers/ReverseOrderSpawner.h"
#include "waves/Spawners/PerWaveCustom.h"
#include "waves/Spawners/PerWaveRandomPool.h"
#include "waves/Spawners/TimedSpawner.h"
#include "waves/StartPointPickers/InOrderStartPoint.h"
#include "waves/StartPointPickers/RandomGuaranteedStartPoint.h"
#include "waves/StartPointPickers/RandomStartPoint.h"
#include "waves/StartPointPickers/ReverseOrderStartPoint.h"
#include "waves/StartPoints/ListOfBoxes.h"
#include "waves/StartPoints/ListOfSpheres.h"
#include "waves/StartPoints/ListOfTransforms.h"
#include "waves/WaveConfigurator.h"

using namespace platform;
using namespace Skirmora;
using WC = WaveConfigurator;

namespace {

class WaveConfiguratorTest : public robo::test::WorldFixture {
 protected:
  WC& Make() { return world().CreateGameObject("Site").AddComponent<WC>(); }
  // Component type names on the site, in order, after the transform and the configurator.
  static std::vector<std::string> Kinds(const WC& c) {
    // Both are skipped by address, so whatever the configurator adds stays in the list.
    std::vector<std::string> out;
    for (Component* comp : c.gameObject().components())
      if (comp != &c.transform() && comp != &c) out.push_back(comp->TypeName());
    return out;
  }
};

// Runs four configurations through the adding operations and compares the full, ordered component
// list, so a missing, surplus or misplaced component fails.
TEST_F(WaveConfiguratorTest, EachKindAddsItsComponent) {
  struct Case {
    WC::StartPointType area;
    WC::StartPointPickerType picker;
    WC::SpawnerType spawner;
    WC::SpawnerPickerType spawnerPicker;
    WC::EndPointsType endPoints;
    std::vector<std::string> expected;
  };
  // Together the cases use three areas, four start pickers, three spawners and three spawner
  // pickers, with end points both on and off. The formation kind stays at its default, so each
  // list ends in SquareGroupFormation.
  const Case cases[] = {
      {WC::StartPointType::Transform, WC::StartPointPickerType::InOrder, WC::SpawnerType::PerWaveCustom,
       WC::SpawnerPickerType::InOrder, WC::EndPointsType::Disabled,
       {"ListOfTransforms", "InOrderStartPoint", "PerWaveCustom", "InOrderSpawner", "SquareGroupFormation"}},
      {WC::StartPointType::Box, WC::StartPointPickerType::RandomGuaranteed, WC::SpawnerType::PerWaveRandomPool,
       WC::SpawnerPickerType::RandomGuaranteed, WC::EndPointsType::Enabled,
       {"ListOfBoxes", "RandomGuaranteedStartPoint", "PerWaveRandomPool", "RandomGuaranteedSpawner", "EndPoint",
        "SquareGroupFormation"}},
      {WC::StartPointType::Sphere, WC::StartPointPickerType::Random, WC::SpawnerType::TimedSpawner,
       WC::SpawnerPickerType::ReverseOrder, WC::EndPointsType::Disabled,
       {"ListOfSpheres", "RandomStartPoint", "TimedSpawner", "ReverseOrderSpawner", "SquareGroupFormation"}},
      {WC::StartPointType::Sphere, WC::StartPointPickerType::ReverseOrder, WC::SpawnerType::TimedSpawner,
       WC::SpawnerPickerType::InOrder, WC::EndPointsType::Disabled,
       {"ListOfSpheres", "ReverseOrderStartPoint", "TimedSpawner", "InOrderSpawner", "SquareGroupFormation"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected[0] + " " + k.expected[2]);
    WC& c = Make();
    c.startPointType = k.area;
    c.startPointPickerType = k.picker;
    c.spawnerType = k.spawner;
    c.spawnerPickerType = k.spawnerPicker;
    c.endPointsType = k.endPoints;
    // Without this flag AddSpawnerComponents adds no picker, whatever spawnerPickerType says; a
    // later test relies on that.
    c.needSpawnerPicker = true;
    c.AddStartPointComponents();
    c.AddSpawnerComponents();
    c.AddEndPointComponents();
    c.AddFormationComponents();
    EXPECT_EQ(Kinds(c), k.expected);
    // The lookup returns an interface pointer, which may differ in address from the component that
    // implements it. The dynamic_cast crosses over to the Component part, so both sides point to
    // the same base.
    EXPECT_EQ(c.currentStartPoint.get(), dynamic_cast<Component*>(c.GetComponent<StartPoints::IStartPoint>()));
    EXPECT_EQ(c.currentSpawner.get(), dynamic_cast<Component*>(c.GetComponent<Spawners::ISpawner>()));
    EXPECT_EQ(static_cast<bool>(c.currentEndPoint), k.endPoints == WC::EndPointsType::Enabled);
    EXPECT_TRUE(c.currentFormation);
  }
}

// The value 9 is cast into four kind fields to reach the path where no kind matches; the calls
// must then add nothing and leave the area and spawner references empty.
TEST_F(WaveConfiguratorTest, AnUnknownKindAddsNothing) {
  WC& c = Make();
  c.startPointType = static_cast<WC::StartPointType>(9);
  c.startPointPickerType = static_cast<WC::StartPointPickerType>(9);
  c.spawnerType = static_cast<WC::SpawnerType>(9);
  c.formationType = static_cast<WC::FormationType>(9);
  c.AddStartPointComponents();
  c.AddSpawnerComponents();
  c.AddFormationComponents();
  EXPECT_TRUE(Kinds(c).empty());
  EXPECT_FALSE(c.currentStartPoint);
  EXPECT_FALSE(c.currentSpawner);
}

// An area and its picker are replaced as a pair when the area kind changes, but a new picker kind
// leaves the area alone, since the area holds entries that would otherwise be lost.
TEST_F(WaveConfiguratorTest, APickerChangeKeepsTheStartAreaAndItsEntriesAnAreaChangeReplacesBoth) {
  WC& c = Make();
  c.startPointType = WC::StartPointType::Box;
  c.AddStartPointComponents();
  auto* boxes = c.GetComponent<StartPoints::ListOfBoxes>();
  // One entry is enough to tell the original area from a newly made one, which would not have it.
  boxes->startPoints.push_back({&c.transform(), {2, 0, 2}, {}});
  // A Ref turns false once its component is destroyed, so these copies can be checked after the
  // removal, where raw pointers would dangle.
  Ref<Component> area = c.currentStartPoint, picker = c.currentStartPointPicker;

  c.startPointPickerType = WC::StartPointPickerType::Random;
  c.AddStartPointComponents();
  EXPECT_EQ(c.currentStartPoint, area);
  EXPECT_FALSE(picker);  // removed at once
  EXPECT_EQ(Kinds(c), (std::vector<std::string>{"ListOfBoxes", "RandomStartPoint"}));
  EXPECT_EQ(c.GetComponent<StartPoints::ListOfBoxes>()->startPoints.size(), 1u);

  area = c.currentStartPoint;
  picker = c.currentStartPointPicker;
  c.startPointType = WC::StartPointType::Sphere;
  c.AddStartPointComponents();
  EXPECT_FALSE(area);
  // The picker kind is still Random, yet the old picker goes too: a new RandomStartPoint is added
  // behind the new area.
  EXPECT_FALSE(picker);
  EXPECT_EQ(Kinds(c), (std::vector<std::string>{"ListOfSpheres", "RandomStartPoint"}));
}

// Repeating a call with unchanged kinds must keep the same instances, not just the same types,
// which is why references are compared and not names.
TEST_F(WaveConfiguratorTest, CallingEachAddingOperationAgainWithoutAChangeKeepsTheComponents) {
  WC& c = Make();
  c.endPointsType = WC::EndPointsType::Enabled;
  c.needSpawnerPicker = true;
  c.AddStartPointComponents();
  c.AddSpawnerComponents();
  c.AddEndPointComponents();
  c.AddFormationComponents();
  const std::vector<Ref<Component>> before{c.currentStartPoint, c.currentStartPointPicker, c.currentSpawner,
                                           c.currentSpawnerPicker, c.currentEndPoint, c.currentFormation};
  c.AddStartPointComponents();
  c.AddSpawnerComponents();
  c.AddEndPointComponents();
  c.AddFormationComponents();
  const std::vector<Ref<Component>> after{c.currentStartPoint, c.currentStartPointPicker, c.currentSpawner,
                                          c.currentSpawnerPicker, c.currentEndPoint, c.currentFormation};
  EXPECT_EQ(after, before);
  // Equality alone would not show that the references are set, so each one is checked.
  for (const auto& r : after) EXPECT_TRUE(r);
  // One component for each of the six references; a second pass that simply added again would give
  // 12.
  EXPECT_EQ(Kinds(c).size(), 6u);
}

// With no spawner picker in use, the empty picker reference must not be taken as a reason to
// rebuild the spawner, whose waves would be lost.
TEST_F(WaveConfiguratorTest, WithoutASpawnerPickerTheSpawnerIsKeptWithItsWaves) {
  WC& c = Make();
  c.spawnerType = WC::SpawnerType::PerWaveRandomPool;
  c.AddSpawnerComponents();
  auto* spawner = c.GetComponent<Spawners::PerWaveRandomPool>();
  spawner->enemyWaves.resize(2);
  Ref<Component> kept = c.currentSpawner;
  c.AddSpawnerComponents();
  EXPECT_EQ(c.currentSpawner, kept);
  EXPECT_FALSE(c.currentSpawnerPicker);
  EXPECT_EQ(Kinds(c), (std::vector<std::string>{"PerWaveRandomPool"}));
  EXPECT_EQ(c.GetComponent<Spawners::PerWaveRandomPool>()->enemyWaves.size(), 2u);

  // A spawner-picker kind change replaces only the picker.
  c.spawnerType = WC::SpawnerType::PerWaveCustom;
  c.needSpawnerPicker = true;
  c.AddSpawnerComponents();
  kept = c.currentSpawner;
  c.GetComponent<Spawners::PerWaveCustom>()->enemyWaves.resize(3);
  c.spawnerPickerType = WC::SpawnerPickerType::ReverseOrder;
  c.AddSpawnerComponents();
  EXPECT_EQ(c.currentSpawner, kept);
  EXPECT_EQ(Kinds(c), (std::vector<std::string>{"PerWaveCustom", "ReverseOrderSpawner"}));
  EXPECT_EQ(c.GetComponent<Spawners::PerWaveCustom>()->enemyWaves.size(), 3u);
}

// Goes from on to off: the second call has to remove the component, clear the reference and record
// Disabled as the previous kind.
TEST_F(WaveConfiguratorTest, DisablingEndPointsRemovesTheEndPoint) {
  WC& c = Make();
  c.endPointsType = WC::EndPointsType::Enabled;
  c.AddEndPointComponents();
  ASSERT_NE(c.GetComponent<EndPoints::EndPoint>(), nullptr);
  c.endPointsType = WC::EndPointsType::Disabled;
  c.AddEndPointComponents();
  EXPECT_EQ(c.GetComponent<EndPoints::EndPoint>(), nullptr);
  EXPECT_FALSE(c.currentEndPoint);
  EXPECT_EQ(c.prevEndPointsType, WC::EndPointsType::Disabled);
}

TEST_F(WaveConfiguratorTest, RemoveAllComponentsRemovesAtOnceAndTheNextAddingMakesNewOnes) {
  WC& c = Make();
  c.endPointsType = WC::EndPointsType::Enabled;
  c.needSpawnerPicker = true;
  c.AddStartPointComponents();
  c.AddSpawnerComponents();
  c.AddEndPointComponents();
  c.AddFormationComponents();
  c.RemoveAllComponents();
  EXPECT_TRUE(Kinds(c).empty());
  // The recorded kind stays Enabled after the removal, equal to the wanted kind. The next
  // AddEndPointComponents must still make an EndPoint, so it cannot rely on a kind change alone.
  EXPECT_EQ(c.prevEndPointsType, WC::EndPointsType::Enabled);
  c.AddStartPointComponents();
  c.AddSpawnerComponents();
  c.AddEndPointComponents();
  c.AddFormationComponents();
  // Only the end points and the picker flag were set, so the other names show the default kinds.
  EXPECT_EQ(Kinds(c), (std::vector<std::string>{"ListOfTransforms", "InOrderStartPoint", "PerWaveCustom",
                                                "InOrderSpawner", "EndPoint", "SquareGroupFormation"}));
}

TEST_F(WaveConfiguratorTest, ScriptReferencesAreLookedUpOnStart) {
  WC& c = Make();
  c.spawnerType = WC::SpawnerType::TimedSpawner;
  c.AddStartPointComponents();
  c.AddSpawnerComponents();
  c.AddFormationComponents();
  // Adding a component does not fill the script references; they stay empty until the first
  // Step().
  EXPECT_FALSE(c.SpawnerScript());
  Step();
  EXPECT_EQ(c.StartPointScript().get(), c.GetComponent<StartPoints::ListOfTransforms>());
  EXPECT_EQ(c.SpawnerScript().get(), c.GetComponent<Spawners::TimedSpawner>());
  EXPECT_EQ(c.FormationScript().get(), c.GetComponent<Formations::SquareGroupFormation>());
}

}  // namespace

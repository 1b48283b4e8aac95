// Lifecycle order on a small tree, recorded call by call.

#include <gtest/gtest.h>

#include "support/Recorder.h"
#include "support/WorldFixture.h"

using namespace platform;
using robo::test::Recorder;
using Calls = std::vector<std::string>;

namespace {

// Records the lifecycle of a four-object tree and of single objects, and compares the exact
// sequence of calls. Add attaches a Recorder that writes "label.call" into the fixture's list, and
// BuildTree does so for the whole tree inside one setup. The tests then change activity, enabled
// state or existence, step the world and compare what was added. Many clear the list first, so
// that an expectation covers one action alone.
class LifecycleTest : public robo::test::WorldFixture {
 protected:
  Calls calls;

  Recorder& Add(GameObject& o, std::string label, bool enabled = true) {
    return o.AddComponent<Recorder>([&](Recorder& r) {
      r.out = &calls;
      r.label = std::move(label);
      r.recordUpdates = false;
      // Set before creation, so a recorder that begins disabled never receives a first OnEnable.
      r.SetEnabled(enabled);
    });
  }

  // root -> (a -> a1), b; every object carries one recorder named after it.
  void BuildTree() {
    // Holds the calls back until the whole tree and its recorders exist. Creation order and a
    // depth-first walk give the same sequence for this tree: root, a, a1, b.
    World::Setup setup(world());
    root = &world().CreateGameObject("root");
    a = &world().CreateGameObject("a", &root->transform());
    a1 = &world().CreateGameObject("a1", &a->transform());
    b = &world().CreateGameObject("b", &root->transform());
    for (GameObject* o : {root, a, a1, b}) Add(*o, o->name);
  }

  // Null until BuildTree runs. The world owns the objects, so a pointer here is stale once its
  // object has been destroyed.
  GameObject* root = nullptr;
  GameObject* a = nullptr;
  GameObject* a1 = nullptr;
  GameObject* b = nullptr;
};

TEST_F(LifecycleTest, SetupCreatesInCreationOrderThenStartsBeforeFirstUpdate) {
  BuildTree();
  EXPECT_EQ(calls, (Calls{"root.Awake", "root.OnEnable", "a.Awake", "a.OnEnable", "a1.Awake", "a1.OnEnable",
                          "b.Awake", "b.OnEnable"}));
  calls.clear();
  Step();
  EXPECT_EQ(calls, (Calls{"root.Start", "a.Start", "a1.Start", "b.Start"}));
  calls.clear();
  Step();
  // Start is given once; a second frame adds nothing.
  EXPECT_TRUE(calls.empty());
}

TEST_F(LifecycleTest, DeactivationDisablesSubtreeAndReactivationEnablesWithoutSecondAwakeOrStart) {
  BuildTree();
  Step();
  calls.clear();
  a->SetActive(false);
  EXPECT_EQ(calls, (Calls{"a.OnDisable", "a1.OnDisable"}));
  // The child loses its place among the active objects through its parent, while its own flag
  // stays set. That flag is what brings it back when the parent returns.
  EXPECT_FALSE(a1->activeInHierarchy());
  EXPECT_TRUE(a1->activeSelf());
  calls.clear();
  a->SetActive(true);
  Step();
  EXPECT_EQ(calls, (Calls{"a.OnEnable", "a1.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveIsCreatedOnFirstActivation) {
  GameObject* late = nullptr;
  {
    World::Setup setup(world());
    late = &world().CreateGameObject("late");
    Add(*late, "late");
    // Switched off before the setup closes, so creation passes it over and Awake waits for the
    // first activation.
    late->SetActive(false);
  }
  EXPECT_TRUE(calls.empty());
  Step();
  EXPECT_TRUE(calls.empty());
  late->SetActive(true);
  // Activation wakes and enables at once, but Start still waits for the next Step.
  EXPECT_EQ(calls, (Calls{"late.Awake", "late.OnEnable"}));
  Step();
  EXPECT_EQ(calls.back(), "late.Start");
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledOrStarted) {
  auto& o = world().CreateGameObject("o");
  Recorder& r = Add(o, "r", /*enabled=*/false);
  Step();
  // Being disabled holds back OnEnable and Start, not Awake.
  EXPECT_EQ(calls, (Calls{"r.Awake"}));
  calls.clear();
  r.SetEnabled(true);
  Step();
  EXPECT_EQ(calls, (Calls{"r.OnEnable", "r.Start"}));
  calls.clear();
  r.SetEnabled(false);
  r.SetEnabled(true);
  Step();
  // Start was used up by the first enabling, so switching off and on again brings only the enable
  // calls.
  EXPECT_EQ(calls, (Calls{"r.OnDisable", "r.OnEnable"}));
}

TEST_F(LifecycleTest, AddComponentOnActiveObjectCreatesAtOnceWithConfigurationSet) {
  auto& o = world().CreateGameObject("o");
  std::string seenLabel;
  struct Probe : Behaviour<Probe> {
    std::string config;
    std::string* seen = nullptr;
    // Writes through a pointer that the configuration callback sets. If Awake ran ahead of that
    // callback, `seen` would still be null.
    void Awake() override { *seen = config; }
  };
  o.AddComponent<Probe>([&](Probe& p) {
    p.config = "configured";
    p.seen = &seenLabel;
  });
  EXPECT_EQ(seenLabel, "configured");
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndWalksDisablesBeforeDestroys) {
  BuildTree();
  Step();
  calls.clear();
  // Handles rather than the raw pointers, because they can be tested after the objects are gone.
  Ref<GameObject> ra(a), ra1(a1);
  world().Destroy(*a);
  EXPECT_TRUE(ra);  // still there until the end of the frame
  EXPECT_TRUE(calls.empty());
  Step();
  // The whole subtree is disabled before any part of it is destroyed, with parents ahead of
  // children in both walks.
  EXPECT_EQ(calls, (Calls{"a.OnDisable", "a1.OnDisable", "a.OnDestroy", "a1.OnDestroy"}));
  EXPECT_FALSE(ra);
  EXPECT_FALSE(ra1);
  // Only b is left under the root.
  EXPECT_EQ(root->transform().childCount(), 1u);
}

TEST_F(LifecycleTest, DestroyImmediateOfComponentRemovesItAtOnce) {
  auto& o = world().CreateGameObject("o");
  Recorder& r = Add(o, "r");
  Ref<Recorder> ref(r);
  Step();
  calls.clear();
  world().DestroyImmediate(r);
  EXPECT_EQ(calls, (Calls{"r.OnDisable", "r.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  Step();  // memory released; nothing else happens
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(LifecycleTest, ComponentNeverAwakenedGetsNoDestroyCall) {
  auto& o = world().CreateGameObject("o");
  // Inactive before the recorder is added, so the recorder never wakes and has nothing to be told
  // on destruction.
  o.SetActive(false);
  Add(o, "r");
  world().DestroyImmediate(o);
  EXPECT_TRUE(calls.empty());
}

TEST_F(LifecycleTest, TemplatesNeverRunAndInstancesAreConfiguredCopies) {
  GameObject& tpl = world().CreateTemplate("Enemy");
  world().CreateGameObject("Gun", &tpl.transform());
  Add(tpl, "enemy");
  Step();
  EXPECT_TRUE(calls.empty());
  // A lookup by name does not see templates, so only instances can be found.
  EXPECT_EQ(world().Find("Enemy"), nullptr);

  GameObject& copy = world().Instantiate(tpl, {1, 2, 3}, Quaternion::identity());
  EXPECT_EQ(copy.name, "Enemy(Clone)");
  EXPECT_EQ(copy.transform().position(), (Vector3{1, 2, 3}));
  ASSERT_EQ(copy.transform().childCount(), 1u);
  EXPECT_EQ(copy.transform().GetChild(0)->gameObject().name, "Gun");
  // Creation happens inside Instantiate, and the copied recorder writes to the same list under the
  // template's label.
  EXPECT_EQ(calls, (Calls{"enemy.Awake", "enemy.OnEnable"}));
  Recorder* r = copy.GetComponent<Recorder>();
  ASSERT_NE(r, nullptr);
  // The copy has a recorder of its own and does not share the template's.
  EXPECT_NE(r, tpl.GetComponent<Recorder>());
}

TEST_F(LifecycleTest, DeactivationInsideASetupDisablesWhenTheSetupCloses) {
  auto& o = world().CreateGameObject("o");
  Add(o, "r");
  calls.clear();
  {
    World::Setup setup(world());
    o.SetActive(false);
    // The object was already awake and enabled; inside a setup its OnDisable is held until the
    // block ends.
    EXPECT_TRUE(calls.empty());
  }
  EXPECT_EQ(calls, (Calls{"r.OnDisable"}));
}

TEST_F(LifecycleTest, CallbackThatDeactivatesItsOwnObjectStopsTheWalk) {
  struct SelfOff : Behaviour<SelfOff> {
    void OnEnable() override { gameObject().SetActive(false); }
  };
  {
    World::Setup setup(world());
    auto& o = world().CreateGameObject("o");
    // Added ahead of the recorder, so its OnEnable switches the object off before the recorder's
    // turn.
    o.AddComponent<SelfOff>();
    Add(o, "second");
  }
  // The second component never ran: its object was inactive by the time it was reached.
  EXPECT_TRUE(calls.empty());
}

}  // namespace

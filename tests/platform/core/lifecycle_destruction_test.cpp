// Objects and components destroyed while the lifecycle passes have them listed:
// a setup's creation pass and the start pass skip them, and go on with the rest.

#include <gtest/gtest.h>

#include <functional>

#include "support/Recorder.h"
#include "support/WorldFixture.h"

using namespace platform;
using robo::test::Recorder;
using Calls = std::vector<std::string>;

namespace {

// Runs a test's action from inside a lifecycle call.
struct Hook : Behaviour<Hook> {
  // Either callback may stay empty, in which case that lifecycle call does nothing.
  std::function<void()> onAwake;
  std::function<void()> onStart;
  void Awake() override {
    if (onAwake) onAwake();
  }
  void Start() override {
    if (onStart) onStart();
  }
};

class LifecycleDestructionTest : public robo::test::WorldFixture {
 protected:
  Calls calls;

  // Object and recorder label share one name, so the expected lists can be read as object names.
  GameObject& Made(const std::string& name) {
    GameObject& o = world().CreateGameObject(name);
    Record(o, name);
    return o;
  }
  // The callback fills in the recorder before its Awake can run, so that first call is already
  // captured. Updates are switched off to keep the lists down to lifecycle changes.
  void Record(GameObject& o, const std::string& label) {
    o.AddComponent<Recorder>([&](Recorder& r) {
      r.out = &calls;
      r.label = label;
      r.recordUpdates = false;
    });
  }
  // Components are created and started in the order they were added, so call this before Record
  // when the action has to come ahead of the object's own recorder.
  static void Hooked(GameObject& o, std::function<void()> onAwake, std::function<void()> onStart = {}) {
    o.AddComponent<Hook>([&](Hook& h) {
      h.onAwake = std::move(onAwake);
      h.onStart = std::move(onStart);
    });
  }
};

TEST_F(LifecycleDestructionTest, AnObjectDestroyedInsideTheSetupIsNeverCreated) {
  {
    World::Setup setup(world());
    GameObject& doomed = Made("doomed");
    Made("kept");
    // The setup is still open, so "doomed" has not woken: it gets neither creation calls nor
    // destruction calls.
    world().DestroyImmediate(doomed);
  }
  EXPECT_EQ(calls, (Calls{"kept.Awake", "kept.OnEnable"}));
  calls.clear();
  Step();
  EXPECT_EQ(calls, (Calls{"kept.Start"}));
}

TEST_F(LifecycleDestructionTest, AnAwakeThatDestroysObjectsStopsTheirCreationOnly) {
  {
    World::Setup setup(world());
    GameObject& self = world().CreateGameObject("self");
    GameObject* later = nullptr;
    Hooked(self, [&] {
      world().DestroyImmediate(*later);
      world().DestroyImmediate(self);
    });
    // Added after the hook, so this recorder has not had its Awake when the hook destroys the
    // object.
    Record(self, "self");
    later = &Made("later");
    Made("kept");
  }
  // Neither recorder woke, so neither is told of its destruction.
  EXPECT_EQ(calls, (Calls{"kept.Awake", "kept.OnEnable"}));
  calls.clear();
  Step();
  EXPECT_EQ(calls, (Calls{"kept.Start"}));
}

TEST_F(LifecycleDestructionTest, AStartThatDestroysAQueuedComponentSkipsItsStart) {
  GameObject& first = world().CreateGameObject("first");
  GameObject* second = nullptr;
  // `second` is still null here and is captured by reference; it is assigned below, before the
  // Step that runs this.
  Hooked(first, {}, [&] { world().DestroyImmediate(*second); });
  Record(first, "first");
  second = &Made("second");
  Made("third");
  // Without a setup the objects were created at once, so their Awake and OnEnable are dropped here
  // to leave only the frame's calls.
  calls.clear();
  Step();
  // The second object had already woken, so it gets its disable and destroy calls. They come first
  // because the hook starts ahead of first's recorder, and no "second.Start" follows.
  EXPECT_EQ(calls, (Calls{"second.OnDisable", "second.OnDestroy", "first.Start", "third.Start"}));
}

TEST_F(LifecycleDestructionTest, AComponentDestroyedBeforeTheStartPassIsNotStarted) {
  Made("kept");
  // Already waiting for its start when it is destroyed, between two neighbours that must still get
  // theirs.
  world().DestroyImmediate(Made("doomed"));
  Made("after");
  calls.clear();
  Step();
  EXPECT_EQ(calls, (Calls{"kept.Start", "after.Start"}));
}

TEST_F(LifecycleDestructionTest, AnAwakeThatInstantiatesCreatesTheCopyBeforeTheRestOfItsSetup) {
  GameObject& tpl = world().CreateTemplate("spawned");
  Record(tpl, "spawned");
  {
    World::Setup setup(world());
    GameObject& spawner = world().CreateGameObject("spawner");
    // The first copy is created and destroyed in full before the second is made, all inside the
    // spawner's Awake.
    Hooked(spawner, [&] { world().DestroyImmediate(world().Instantiate(tpl)); world().Instantiate(tpl); });
    Record(spawner, "spawner");
    Made("next");
  }
  EXPECT_EQ(calls, (Calls{"spawned.Awake", "spawned.OnEnable", "spawned.OnDisable", "spawned.OnDestroy",
                          "spawned.Awake", "spawned.OnEnable", "spawner.Awake", "spawner.OnEnable", "next.Awake",
                          "next.OnEnable"}));
  calls.clear();
  Step();
  // Only the surviving copy starts. It comes before the spawner's recorder because it was created
  // while that recorder was still waiting for its Awake.
  EXPECT_EQ(calls, (Calls{"spawned.Start", "spawner.Start", "next.Start"}));
}

}  // namespace

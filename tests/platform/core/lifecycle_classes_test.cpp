// Lifecycle calls for classes that keep some of Component's empty calls (which
// the passes skip), and callbacks that change the scene while a pass without
// lookups is under way: each class gets exactly the calls it has, in order.

#include <gtest/gtest.h>

#include <functional>

#include "support/Recorder.h"
#include "support/WorldFixture.h"

using namespace platform;
using robo::test::Recorder;
using Calls = std::vector<std::string>;

namespace {

// Checks which lifecycle calls reach classes that override only some of them, and what happens
// when a callback adds, copies or destroys objects during a pass. The components write
// "object.call" through Note into a global list, which the fixture points at its own vector in
// SetUp and clears in TearDown, so Note may run only between the two. The parameterised cases
// compare each class's calls at creation and in its first frame. The remaining tests hook OnEnable
// or Start and compare the order across objects.
Calls* g_calls = nullptr;
void Note(const Component& c, const char* call) { g_calls->push_back(c.gameObject().name + "." + call); }

struct OnlyEnable : Behaviour<OnlyEnable> {
  std::function<void()> onEnable;
  void OnEnable() override {
    Note(*this, "OnEnable");
    // Calling an empty std::function throws, and several tests leave the hook unset.
    if (onEnable) onEnable();
  }
};
struct OnlyAwake : Behaviour<OnlyAwake> {
  void Awake() override { Note(*this, "Awake"); }
};
struct OnlyStart : Behaviour<OnlyStart> {
  std::function<void()> onStart;
  void Start() override {
    Note(*this, "Start");
    if (onStart) onStart();
  }
};
struct OnlyUpdate : Behaviour<OnlyUpdate> {
  void Update() override { Note(*this, "Update"); }
};
// Keeps Component's Awake and Start; a class derived from it without a Behaviour
// of its own has both.
struct Quiet : Behaviour<Quiet> {
  void OnEnable() override { Note(*this, "OnEnable"); }
};
// The Behaviour base still names Quiet, so what Quiet leaves out must not be taken as left out
// here. OnEnable is inherited, which gives Awake, OnEnable and Start in all.
struct Loud : Quiet {
  void Awake() override { Note(*this, "Awake"); }
  void Start() override { Note(*this, "Start"); }
};

class LifecycleClassesTest : public robo::test::WorldFixture {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  Calls calls;
};

// One row of the table: `add` puts the component on an object, `created` lists its calls up to the
// end of creation, and `firstFrame` those of the first Step after it.
struct ClassCase {
  const char* name;
  std::function<Component&(GameObject&)> add;
  Calls created;  // by the setup
  Calls firstFrame;
  bool instantiated;  // also checked on a copy of a template
};

// The calls of `o`'s components, without the object's name.
Calls CallsOf(const Calls& calls, const GameObject& o) {
  Calls out;
  // The dot keeps names apart that share a beginning: with the prefix "o.", "o.Awake" gives
  // "Awake", while "o(Clone).Awake" does not match.
  const std::string prefix = o.name + ".";
  for (const std::string& call : calls)
    if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call.substr(prefix.size()));
  return out;
}

class LifecycleClassCases : public LifecycleClassesTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(LifecycleClassCases, GetsExactlyItsOwnCallsAddedOrCopied) {
  const ClassCase& c = GetParam();
  // Expects a component that has been created but has not seen a frame yet. It empties the list
  // after each comparison, so the second use, on the copy, starts from nothing. A component counts
  // as started after the first frame even if its class has no Start.
  auto check = [&](GameObject& made, Component& component) {
    EXPECT_EQ(CallsOf(calls, made), c.created) << made.name;
    EXPECT_FALSE(component.started());
    calls.clear();
    Step();
    EXPECT_EQ(CallsOf(calls, made), c.firstFrame) << made.name;
    EXPECT_TRUE(component.started());
    calls.clear();
  };
  // Declared outside the block because the creation calls arrive when the setup closes, and the
  // check can only follow that.
  GameObject* o = nullptr;
  Component* added = nullptr;
  {
    World::Setup setup(world());
    o = &world().CreateGameObject("o");
    added = &c.add(*o);
  }
  check(*o, *added);
  if (!c.instantiated) return;
  GameObject& tpl = world().CreateTemplate("o");
  c.add(tpl);
  // No setup is open here, so the copy has had its creation calls by the time Instantiate returns.
  GameObject& copy = world().Instantiate(tpl);
  // The list already holds one component ahead of the added one, hence index 1.
  check(copy, *copy.components()[1]);
}

// The last argument turns each row's name into the test's suffix; gtest requires these to be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Classes, LifecycleClassCases,
    ::testing::Values(
        ClassCase{"OnlyEnable", [](GameObject& o) -> Component& { return o.AddComponent<OnlyEnable>(); },
                  {"OnEnable"}, {}, true},
        ClassCase{"OnlyAwake", [](GameObject& o) -> Component& { return o.AddComponent<OnlyAwake>(); },
                  {"Awake"}, {}, true},
        ClassCase{"OnlyStart", [](GameObject& o) -> Component& { return o.AddComponent<OnlyStart>(); },
                  {}, {"Start"}, true},
        ClassCase{"OnlyUpdate", [](GameObject& o) -> Component& { return o.AddComponent<OnlyUpdate>(); },
                  {}, {"Update"}, true},
        ClassCase{"DerivedWithoutItsOwnBehaviour", [](GameObject& o) -> Component& { return o.AddComponent<Loud>(); },
                  {"Awake", "OnEnable"}, {"Start"}, false}),
    [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

TEST_F(LifecycleClassesTest, AnOnEnableThatDestroysALaterObjectOfTheSetupStopsOnlyItsCreation) {
  GameObject* doomed = nullptr;
  {
    World::Setup setup(world());
    GameObject& first = world().CreateGameObject("first");
    // Captures the pointer variable by reference, since it is still null here. It gets its value
    // before the setup closes, which is when the callback runs, and it lives outside the block so
    // that it still exists then.
    first.AddComponent<OnlyEnable>([&](OnlyEnable& e) { e.onEnable = [&] { world().DestroyImmediate(*doomed); }; });
    first.AddComponent<OnlyAwake>();
    doomed = &world().CreateGameObject("doomed");
    doomed->AddComponent<OnlyAwake>();
    world().CreateGameObject("last").AddComponent<OnlyEnable>();
  }
  // The rest of "first" and the whole of "last" are still created; only "doomed" drops out.
  EXPECT_EQ(calls, (Calls{"first.OnEnable", "first.Awake", "last.OnEnable"}));
}

TEST_F(LifecycleClassesTest, AnOnEnableThatAddsAComponentToItsObjectCreatesItOnce) {
  {
    World::Setup setup(world());
    GameObject& o = world().CreateGameObject("o");
    o.AddComponent<OnlyEnable>([&](OnlyEnable& e) { e.onEnable = [&o] { o.AddComponent<Quiet>(); }; });
    o.AddComponent<OnlyAwake>();
  }
  // The first OnEnable is OnlyEnable's own, the second that of the Quiet it adds, which is created
  // on the spot. A third would mean that the pass had met the new component again.
  EXPECT_EQ(calls, (Calls{"o.OnEnable", "o.OnEnable", "o.Awake"}));
}

TEST_F(LifecycleClassesTest, AnOnEnableThatInstantiatesCreatesTheCopyBeforeTheRestOfTheSetup) {
  GameObject& tpl = world().CreateTemplate("copy");
  tpl.AddComponent<OnlyAwake>();
  {
    World::Setup setup(world());
    GameObject& o = world().CreateGameObject("o");
    o.AddComponent<OnlyEnable>([&](OnlyEnable& e) { e.onEnable = [&] { world().Instantiate(tpl); }; });
    o.AddComponent<OnlyAwake>();
    world().CreateGameObject("next").AddComponent<OnlyAwake>();
  }
  // The copy does not wait for the open pass: its Awake falls inside o's OnEnable, ahead of o's
  // second component.
  EXPECT_EQ(calls, (Calls{"o.OnEnable", "copy(Clone).Awake", "o.Awake", "next.Awake"}));
}

TEST_F(LifecycleClassesTest, AStartThatInstantiatesStartsTheCopyInTheSamePass) {
  GameObject& tpl = world().CreateTemplate("copy");
  tpl.AddComponent<OnlyStart>();
  GameObject& o = world().CreateGameObject("o");
  o.AddComponent<OnlyStart>([&](OnlyStart& s) {
    s.onStart = [&] {
      for (int i = 0; i < 40; ++i) world().Instantiate(tpl);  // the start queue grows while it is read
    };
  });
  // Has no Start of its own, yet must count as started, and its Update must come after all forty
  // starts added during the pass.
  auto& later = world().CreateGameObject("later").AddComponent<OnlyUpdate>();
  Step();
  Calls expected{"o.Start"};
  for (int i = 0; i < 40; ++i) expected.push_back("copy(Clone).Start");
  expected.push_back("later.Update");
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(later.started());
}

}  // namespace

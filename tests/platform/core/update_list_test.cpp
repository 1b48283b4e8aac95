// The update list: who is updated in a frame, in what order, when components are
// enabled, disabled or paused during the pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WorldFixture.h"

using namespace platform;
using Calls = std::vector<std::string>;

namespace {

class Ticker : public Behaviour<Ticker> {
 public:
  Calls* out = nullptr;
  std::string label;
  // Done during this component's Update.
  Component* enable = nullptr;
  Component* disable = nullptr;
  bool pauseSelf = false;
  void Pause(bool p) { PauseUpdates(p); }

 protected:
  void Update() override {
    out->push_back(label);
    if (enable) enable->SetEnabled(true);
    if (disable) disable->SetEnabled(false);
    if (pauseSelf) PauseUpdates(true);
    enable = disable = nullptr;
  }
};

class UpdateListTest : public robo::test::WorldFixture {
 protected:
  Ticker& Make(const char* label) {
    return world().CreateGameObject(label).AddComponent<Ticker>([&](Ticker& t) {
      t.out = &calls;
      t.label = label;
    });
  }
  Calls Frame() {
    calls.clear();
    Step();
    return calls;
  }
  Calls calls;
};

TEST_F(UpdateListTest, EnablingDuringThePassUpdatesALaterComponentAtOnceAndAnEarlierOneFromTheNextFrame) {
  Ticker& a = Make("a");
  Ticker& b = Make("b");
  Ticker& c = Make("c");
  Step();
  a.SetEnabled(false);
  c.SetEnabled(false);
  EXPECT_EQ(Frame(), (Calls{"b"}));
  b.enable = &c;  // later than b: in this pass
  EXPECT_EQ(Frame(), (Calls{"b", "c"}));
  c.enable = &a;  // earlier than c: from the next frame
  EXPECT_EQ(Frame(), (Calls{"b", "c"}));
  EXPECT_EQ(Frame(), (Calls{"a", "b", "c"}));
}

TEST_F(UpdateListTest, DisablingALaterComponentDuringThePassSkipsItAndReEnablingKeepsCreationOrder) {
  Ticker& a = Make("a");
  Ticker& b = Make("b");
  Ticker& c = Make("c");
  Step();
  a.disable = &c;
  EXPECT_EQ(Frame(), (Calls{"a", "b"}));
  b.SetEnabled(false);
  c.SetEnabled(true);
  b.SetEnabled(true);
  EXPECT_EQ(Frame(), (Calls{"a", "b", "c"}));
  a.gameObject().SetActive(false);
  a.gameObject().SetActive(true);
  EXPECT_EQ(Frame(), (Calls{"a", "b", "c"}));
}

TEST_F(UpdateListTest, APausedComponentIsNotUpdatedUntilResumedAndThenInItsPlace) {
  Ticker& a = Make("a");
  Make("b");
  Step();
  a.pauseSelf = true;
  EXPECT_EQ(Frame(), (Calls{"a", "b"}));
  EXPECT_EQ(Frame(), (Calls{"b"}));
  EXPECT_EQ(Frame(), (Calls{"b"}));
  a.pauseSelf = false;
  a.Pause(false);
  EXPECT_EQ(Frame(), (Calls{"a", "b"}));
  // Pausing does not survive as a disable would: a paused, disabled and
  // re-enabled component stays paused until resumed.
  a.Pause(true);
  a.SetEnabled(false);
  a.SetEnabled(true);
  EXPECT_EQ(Frame(), (Calls{"b"}));
}

TEST_F(UpdateListTest, ComponentsMadeInAFrameAreUpdatedFromTheirFirstStartedFrameInCreationOrder) {
  Make("a");
  Step();
  Ticker& b = Make("b");
  Ticker& c = Make("c");
  world().DestroyImmediate(b.gameObject());
  EXPECT_EQ(Frame(), (Calls{"a", "c"}));
  (void)c;
}

// Every way a class can override Update gets its Update called, added or copied
// from a template; a class that keeps Component's gets Start and nothing else.
struct Counts {
  int starts = 0;
  int updates = 0;
};
struct NoUpdate : Behaviour<NoUpdate> {
  Counts* counts = nullptr;
  void Start() override { ++counts->starts; }
};
struct PublicUpdate : Behaviour<PublicUpdate> {
  Counts* counts = nullptr;
  void Update() override { ++counts->updates; }
};
struct ProtectedUpdate : Behaviour<ProtectedUpdate> {
  Counts* counts = nullptr;

 protected:
  void Update() override { ++counts->updates; }
};
struct PrivateUpdate : Behaviour<PrivateUpdate> {
  Counts* counts = nullptr;

 private:
  void Update() override { ++counts->updates; }
};
class UpdatingBase : public Component {
 public:
  Counts* counts = nullptr;

 protected:
  void Update() override { ++counts->updates; }
};
struct InheritedUpdate : Behaviour<InheritedUpdate, UpdatingBase> {};
// Derived from a Behaviour's Self without a Behaviour of its own.
struct LateUpdate : NoUpdate {
 protected:
  void Update() override { ++counts->updates; }
};

template <class T>
void AddCounting(GameObject& o, Counts& counts) {
  o.AddComponent<T>([&](T& c) { c.counts = &counts; });
}

TEST(UpdateOverrides, EveryOverrideIsUpdatedAndAClassWithoutOneOnlyStarts) {
  World world;
  Counts none, pub, prot, priv, inherited, late;
  GameObject& tpl = world.CreateTemplate("unit");
  AddCounting<NoUpdate>(tpl, none);
  AddCounting<PublicUpdate>(tpl, pub);
  AddCounting<ProtectedUpdate>(tpl, prot);
  AddCounting<PrivateUpdate>(tpl, priv);
  AddCounting<InheritedUpdate>(tpl, inherited);
  GameObject& direct = world.CreateGameObject("direct");
  AddCounting<NoUpdate>(direct, none);
  AddCounting<PublicUpdate>(direct, pub);
  AddCounting<LateUpdate>(direct, late);
  world.Instantiate(tpl);
  world.StepFrames(3, 0.1f);
  EXPECT_EQ(none.starts, 2);  // the template's copy and the direct one
  EXPECT_EQ(none.updates, 0);
  EXPECT_EQ(late.starts, 1);
  EXPECT_EQ(pub.updates, 6);
  EXPECT_EQ(prot.updates, 3);
  EXPECT_EQ(priv.updates, 3);
  EXPECT_EQ(inherited.updates, 3);
  EXPECT_EQ(late.updates, 3);
}

}  // namespace

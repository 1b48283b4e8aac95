// Trigger contacts: when OnTriggerEnter is called, on whom, in what order, and
// which volumes count as touching.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/Triggers.h"
#include "support/Recorder.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Logs each call as text in one shared list, so a test can check who was called and in what order.
class Toucher : public Behaviour<Toucher> {
 public:
  std::vector<std::string>* out = nullptr;
  bool destroySelf = false;

 protected:
  void OnTriggerEnter(Collider& other) override {
    out->push_back(name() + " touched " + other.name());
    // Comes last because the component goes with its object; no member may be used after this.
    if (destroySelf) world().DestroyImmediate(gameObject());
  }
};

class TriggersTest : public robo::test::WorldFixture {
 protected:
  // The base class is constructed first, so the world already exists here.
  TriggersTest() { Triggers::Install(world()); }
  GameObject& Box(const char* name, Vector3 at, Vector3 size, bool trigger) {
    GameObject& o = world().CreateGameObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>([&](BoxCollider& b) {
      b.size = size;
      b.isTrigger = trigger;
    });
    // Both helpers attach a Toucher, so each side of a contact leaves its own line in the log.
    o.AddComponent<Toucher>([&](Toucher& t) { t.out = &calls; });
    return o;
  }
  GameObject& Ball(const char* name, Vector3 at, float radius, bool trigger) {
    GameObject& o = world().CreateGameObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<SphereCollider>([&](SphereCollider& s) {
      s.radius = radius;
      s.isTrigger = trigger;
    });
    o.AddComponent<Toucher>([&](Toucher& t) { t.out = &calls; });
    return o;
  }
  std::vector<std::string> calls;
};

TEST_F(TriggersTest, AContactThatBeginsCallsBothObjectsOnceUntilItEndsAndBeginsAgain) {
  GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
  GameObject& unit = Box("unit", {5, 0, 0}, {1, 1, 1}, false);
  Step();
  EXPECT_TRUE(calls.empty());
  // The zone ends at x = 1 and the unit now starts at 0.9, so they overlap by 0.1.
  unit.transform().SetPosition({1.4f, 0, 0});
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"zone touched unit", "unit touched zone"}));
  StepFrames(3);
  EXPECT_EQ(calls.size(), 2u);
  unit.transform().SetPosition({5, 0, 0});
  // This step has to see the two apart. Without it the contact would never end, and moving back
  // would bring no new calls.
  Step();
  unit.transform().SetPosition({0, 0, 0});
  Step();
  // Two beginnings with two objects called each make four; the contact count is one because it
  // counts pairs.
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(Triggers::Of(world())->contactCount(), 1u);
  (void)zone;
}

TEST_F(TriggersTest, WhichPairsCount) {
  struct Case {
    const char* name;
    bool firstSphere, firstTrigger;
    Vector3 secondAt;
    bool secondSphere, secondTrigger;
    bool touch;
  };
  // Boxes have half size 0.5 and spheres radius 0.5. Spheres at (0.8, 0.8) are about 1.13 apart,
  // more than their radii's sum of 1, though their boxes overlap. For the sphere at (0.9, 0.9) the
  // nearest box point is the corner (0.5, 0.5), with squared distance 0.32 against 0.25.
  const Case cases[] = {
      {"two solid boxes never", false, false, {0.5f, 0, 0}, false, false, false},
      {"two trigger boxes", false, true, {0.5f, 0, 0}, false, true, true},
      {"faces touching count", false, true, {1.0f, 0, 0}, false, false, true},
      {"boxes apart", false, true, {1.1f, 0, 0}, false, false, false},
      {"spheres overlapping", true, true, {0.9f, 0, 0}, true, false, true},
      {"spheres whose boxes overlap but they do not", true, true, {0.8f, 0.8f, 0}, true, false, false},
      {"sphere beside a box corner", false, true, {0.9f, 0.9f, 0}, true, false, false},
      {"sphere on a box face", false, true, {0.9f, 0, 0}, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts over, so Triggers is installed again after the reset. The log belongs to
    // this fixture and is cleared separately.
    Reset();
    Triggers::Install(world());
    calls.clear();
    if (c.firstSphere) Ball("a", {0, 0, 0}, 0.5f, c.firstTrigger);
    else Box("a", {0, 0, 0}, {1, 1, 1}, c.firstTrigger);
    if (c.secondSphere) Ball("b", c.secondAt, 0.5f, c.secondTrigger);
    else Box("b", c.secondAt, {1, 1, 1}, c.secondTrigger);
    Step();
    EXPECT_EQ(!calls.empty(), c.touch);
  }
}

TEST_F(TriggersTest, DisabledCollidersInactiveObjectsAndTheSameObjectTakeNoPart) {
  GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
  // This volume is solid and overlaps the zone's own trigger, which must not count as a contact.
  zone.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {3, 3, 3}; });  // its own second volume
  GameObject& off = Box("off", {0, 0, 0}, {1, 1, 1}, false);
  off.GetComponent<BoxCollider>()->SetEnabled(false);
  GameObject& hidden = Box("hidden", {0, 0, 0}, {1, 1, 1}, false);
  hidden.SetActive(false);
  Step();
  EXPECT_TRUE(calls.empty());
  off.GetComponent<BoxCollider>()->SetEnabled(true);
  Step();
  // One pair of calls only: the box switched on meets the zone's trigger, while its overlap with
  // the zone's second, solid volume adds nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"zone touched off", "off touched zone"}));
}

TEST_F(TriggersTest, AResponseThatDestroysItsObjectAtOnceEndsTheCallsToIt) {
  GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
  // The zone's first response destroys it, so neither its second Toucher nor the unit is called,
  // and the log ends after one line.
  zone.GetComponent<Toucher>()->destroySelf = true;
  zone.AddComponent<Toucher>([&](Toucher& t) { t.out = &calls; });  // never reached
  Box("unit", {0, 0, 0}, {1, 1, 1}, false);
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"zone touched unit"}));
}

TEST_F(TriggersTest, InstallingTwiceKeepsOneDetection) {
  // The fixture has already installed once, so this call must return the existing object. A second
  // detection would double the two calls expected below.
  EXPECT_EQ(&Triggers::Install(world()), Triggers::Of(world()));
  Box("zone", {0, 0, 0}, {2, 2, 2}, true);
  Box("unit", {0, 0, 0}, {1, 1, 1}, false);
  Step();
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace

// The broad phase finds the same contacts as comparing every pair, with few
// triggers (each tested against every volume) and with many (sort and sweep).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/Triggers.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Records each enter call as a pair of slots, its own object first. One contact should therefore
// leave two entries, one in each order.
class Counter : public Behaviour<Counter> {
 public:
  std::set<std::pair<std::uint32_t, std::uint32_t>>* seen = nullptr;

 protected:
  void OnTriggerEnter(Collider& other) override { seen->insert({gameObject().id().slot, other.gameObject().id().slot}); }
};

// The parameter is the number of triggers among the 300 objects.
class TriggersBroadPhaseTest : public robo::test::WorldFixture, public ::testing::WithParamInterface<int> {};

// Objects at the scene's top level, or under parents: at the identity, with a -0
// in the position (equal in value to the identity), and moved, turned and scaled.
void ExpectContactsOfEveryPair(World& world, int triggers, bool underParents) {
  Triggers::Install(world);
  // The null entry stands for the top level, so in the run with parents one object in five still
  // has none.
  std::vector<Transform*> parents{nullptr};
  if (underParents) {
    parents.push_back(&world.CreateGameObject("at identity").transform());
    Transform& signed0 = world.CreateGameObject("minus zero").transform();
    // Compares equal to the identity position but has different bits, so a shortcut for unmoved
    // parents meets both forms.
    signed0.localPosition = {-0.0f, 0.0f, -0.0f};
    parents.push_back(&signed0);
    Transform& moved = world.CreateGameObject("moved").transform();
    moved.localPosition = {1.5f, -0.5f, 2.0f};
    moved.localRotation = Quaternion::Euler({0, 35, 0});
    moved.localScale = {1.2f, 1.0f, 0.8f};
    parents.push_back(&moved);
    // Under the moved one, at the identity in its own values.
    parents.push_back(&world.CreateGameObject("below moved", &moved).transform());
  }
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 300; ++i) {
    GameObject& o = world.CreateGameObject("o", parents[static_cast<std::size_t>(i) % parents.size()]);
    // Every object sits at height 0 and is tall enough to overlap the others there, so x and z
    // decide the contacts.
    o.transform().SetPosition({world.random().Range(-20.0f, 20.0f), 0, world.random().Range(-20.0f, 20.0f)});
    o.transform().SetEulerAngles({0, world.random().Range(0.0f, 90.0f), 0});
    // The first objects are the triggers. Shapes repeat every three objects and parents every
    // five, so with enough triggers each shape occurs as a trigger under each parent.
    const bool trigger = i < triggers;
    if (i % 3 == 0) {
      o.AddComponent<SphereCollider>([&](SphereCollider& s) {
        s.radius = world.random().Range(0.3f, 2.0f);
        s.isTrigger = trigger;
      });
    } else {
      o.AddComponent<BoxCollider>([&](BoxCollider& b) {
        b.size = {world.random().Range(0.5f, 3.0f), 2, world.random().Range(0.5f, 3.0f)};
        b.isTrigger = trigger;
      });
    }
    // The component keeps a pointer to a local set, so the world must not be stepped once this
    // function has returned.
    o.AddComponent<Counter>([&](Counter& c) { c.seen = &seen; });
    objects.push_back(&o);
  }
  // All contacts begin in this one step, so the enter calls made during it should name every
  // touching pair.
  world.Step(0.1f);
  // Every pair, by the rules Triggers.h states.
  std::set<std::pair<std::uint32_t, std::uint32_t>> expected;
  // Visits each pair in both orders, to match the two calls per contact.
  for (std::size_t i = 0; i < objects.size(); ++i)
    for (std::size_t j = 0; j < objects.size(); ++j) {
      if (i == j) continue;
      Collider* a = objects[i]->GetComponent<Collider>();
      Collider* b = objects[j]->GetComponent<Collider>();
      if (!a->isTrigger && !b->isTrigger) continue;
      const Bounds x = a->bounds(), y = b->bounds();
      if (!x.Intersects(y)) continue;
      auto* sa = dynamic_cast<SphereCollider*>(a);
      auto* sb = dynamic_cast<SphereCollider*>(b);
      // Clamping the sphere's centre to the box gives the nearest point of the box, whose squared
      // distance is compared with the squared radius. The bounds of a sphere are a cube, so half
      // of any side is the radius.
      auto sphereBox = [](const Bounds& s, const Bounds& box) {
        const Vector3 c = s.center, lo = box.min(), hi = box.max();
        const Vector3 n{std::clamp(c.x, lo.x, hi.x), std::clamp(c.y, lo.y, hi.y), std::clamp(c.z, lo.z, hi.z)};
        return (n - c).sqrMagnitude() <= s.size.x * 0.5f * s.size.x * 0.5f;
      };
      // For two boxes the overlap of their world bounds already decides, even when they are
      // turned; only pairs with a sphere are narrowed further.
      bool touch = true;
      if (sa && sb) {
        const float r = x.size.x * 0.5f + y.size.x * 0.5f;
        touch = (x.center - y.center).sqrMagnitude() <= r * r;
      } else if (sa) {
        touch = sphereBox(x, y);
      } else if (sb) {
        touch = sphereBox(y, x);
      }
      if (touch) expected.insert({objects[i]->id().slot, objects[j]->id().slot});
    }
  // Guards against a scene without contacts, where two empty sets would agree.
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(seen, expected);
  // The set holds both orders of each pair, while the count has one per contact.
  EXPECT_EQ(Triggers::Of(world)->contactCount(), expected.size() / 2);
}

TEST_P(TriggersBroadPhaseTest, ContactsMatchEveryPairCompared) { ExpectContactsOfEveryPair(world(), GetParam(), false); }

TEST_P(TriggersBroadPhaseTest, ContactsMatchEveryPairComparedUnderParents) {
  ExpectContactsOfEveryPair(world(), GetParam(), true);
}

// With 3 triggers only 894 of the 44850 pairs can make a contact; with 300 every pair can.
INSTANTIATE_TEST_SUITE_P(FewAndMany, TriggersBroadPhaseTest, ::testing::Values(3, 16, 17, 120, 300));

}  // namespace

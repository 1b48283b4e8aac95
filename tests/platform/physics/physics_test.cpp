// Collider volumes: world bounds follow the transform (the three-lane box agrees
// with the one-axis one); colliders are found as one family, and the registry
// lists them as a search of the scene would.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/physics/Physics.h"
#include "support/Expect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using robo::test::ExpectNear;

// Supplies the world to the collider tests below. The tests on plain bounds arithmetic further
// down use TEST instead, since they need no scene.
class PhysicsTest : public robo::test::WorldFixture {};

// Bounds are the axis-aligned box around the turned and scaled collider. In the offset case the
// centre is position 1 plus offset 1 times scale 2, which gives 3, and the side is 1 times 2. An
// eighth turn of a unit box spans cos 45 plus sin 45, the square root of 2, in both x and z.
TEST_F(PhysicsTest, BoxBoundsFollowPositionCentreScaleAndRotation) {
  struct Case {
    const char* what;
    Vector3 position, euler, scale, center, size;
    Vector3 boundsCenter, boundsSize;
  };
  const float r2 = std::sqrt(2.0f);
  const Case cases[] = {
      {"plain", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {2, 4, 6}, {1, 2, 3}, {2, 4, 6}},
      {"centre offset is scaled", {1, 0, 0}, {0, 0, 0}, {2, 2, 2}, {1, 0, 0}, {1, 1, 1}, {3, 0, 0}, {2, 2, 2}},
      {"quarter turn swaps x and z", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, {2, 1, 4}, {0, 0, 0}, {4, 1, 2}},
      {"eighth turn widens", {0, 0, 0}, {0, 45, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {r2, 1, r2}},
      {"zero size", {5, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {5, 0, 5}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& o = world().CreateGameObject(c.what);
    o.transform().SetPosition(c.position);
    o.transform().SetEulerAngles(c.euler);
    // These objects have no parent, so the local scale is also the scale in the world.
    o.transform().localScale = c.scale;
    auto& box = o.AddComponent<BoxCollider>([&](BoxCollider& b) {
      b.center = c.center;
      b.size = c.size;
    });
    ExpectNear(box.bounds().center, c.boundsCenter);
    ExpectNear(box.bounds().size, c.boundsSize);
  }
}

// One radius has to serve all three axes, so the largest scale, 3, applies to each: the default
// sphere, 1 across, becomes 3 across even along x, where the scale is 1. The centre offset is
// scaled as well, so y is 1 + 1 * 3 = 4.
TEST_F(PhysicsTest, SphereBoundsUseTheLargestScale) {
  auto& o = world().CreateGameObject("ball");
  o.transform().SetPosition({0, 1, 0});
  o.transform().localScale = {1, 3, 2};
  auto& s = o.AddComponent<SphereCollider>([](SphereCollider& c) { c.center = {0, 1, 0}; });
  ExpectNear(s.bounds().center, {0, 4, 0});
  ExpectNear(s.bounds().size, {3, 3, 3});
}

TEST_F(PhysicsTest, CollidersAreFoundAsOneFamilyAndKeepTheirTriggerFlag) {
  auto& a = world().CreateGameObject("a");
  a.AddComponent<BoxCollider>([](BoxCollider& b) { b.isTrigger = true; });
  auto& b = world().CreateGameObject("b");
  b.AddComponent<SphereCollider>();
  // The copy brings the total to three colliders. It has to carry over the trigger flag but take
  // its bounds from its own position, not from that of the object it was copied from.
  auto& copy = world().Instantiate(a, {3, 0, 0}, Quaternion::identity());
  auto all = world().FindObjectsOfType<Collider>();
  // Fatal on a mismatch, because the lines below index into the list.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name(), "a");
  EXPECT_EQ(all[1]->name(), "b");
  EXPECT_TRUE(all[0]->isTrigger);
  EXPECT_FALSE(all[1]->isTrigger);
  ASSERT_NE(copy.GetComponent<BoxCollider>(), nullptr);
  EXPECT_TRUE(copy.GetComponent<BoxCollider>()->isTrigger);
  ExpectNear(copy.GetComponent<Collider>()->bounds().center, {3, 0, 0});
}

// The registry's list against a search of the scene: the enabled colliders on
// active objects, in scene order, each with its shape.
void ExpectRegistryMatchesScene(World& world, const char* when) {
  SCOPED_TRACE(when);
  std::vector<const Collider*> expected;
  for (Collider* c : world.FindObjectsOfType<Collider>())
    if (c->isActiveAndEnabled()) expected.push_back(c);
  Colliders& colliders = Colliders::Of(world);
  // The count is read before Settled() is called, so it has to be right even while changes are
  // still waiting to be put in order.
  EXPECT_EQ(colliders.count(), expected.size());
  std::vector<const Collider*> listed;
  for (const Colliders::Entry& e : colliders.Settled()) {
    // A fatal failure here leaves only this helper; the calling test carries on with its next
    // step.
    ASSERT_NE(e.collider, nullptr);
    EXPECT_EQ(e.sphere, dynamic_cast<const SphereCollider*>(e.collider) != nullptr);
    listed.push_back(e.collider);
  }
  // Comparing whole vectors also catches a wrong order or a collider listed twice, which the count
  // and the per-entry checks could miss.
  EXPECT_EQ(listed, expected);
}

// Colliders joining in and out of order (new objects, a second collider on an
// object, re-enabled and re-activated old ones, copies), leaving one by one and
// all at once, and many changes between reads, which the registry settles
// without a reader.
TEST_F(PhysicsTest, RegistryListsTheEnabledCollidersInSceneOrderThroughEveryChange) {
  // The prefab is never put into the list of objects below, so the random changes can't destroy it
  // and copies can be made in any round.
  GameObject& prefab = world().CreateTemplate("prefab");
  prefab.AddComponent<SphereCollider>();
  prefab.AddComponent<BoxCollider>();
  // Re-enabled on its object after the object's later collider.
  GameObject& pair = world().CreateGameObject("pair");
  BoxCollider& first = pair.AddComponent<BoxCollider>();
  pair.AddComponent<SphereCollider>();
  pair.AddComponent<BoxCollider>();
  // The object holds a box, a sphere and a box. Switching the first off and on again must put it
  // back ahead of the other two, not at the end of the list.
  first.SetEnabled(false);
  first.SetEnabled(true);
  ExpectRegistryMatchesScene(world(), "after re-enabling an object's first collider");

  // Holds the live objects only. An object that has lost all its colliders stays in it and can be
  // given new ones.
  std::vector<GameObject*> objects{&pair};
  // The fixed seed gives the same sequence of changes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Must not be called while the list is empty, as the remainder by zero is undefined. The choice
  // of op below sees to that.
  auto pick = [&]() -> GameObject& { return *objects[rng() % objects.size()]; };
  // Null when the picked object has no collider left; the change is then skipped but still counts
  // towards the round.
  auto pickCollider = [&]() -> Collider* {
    std::vector<Collider*> on = pick().GetComponents<Collider>();
    return on.empty() ? nullptr : on[rng() % on.size()];
  };
  for (int round = 0; round < 40; ++round) {
    // Every fourth round (3, 7, 11 and so on) makes 200 changes with no read in between; the
    // others make 1 to 6.
    const int changes = round % 4 == 3 ? 200 : 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < changes; ++i) {
      // With nothing left to pick from, op 0 creates an object. Otherwise three of the eight
      // values add an object and one removes an object, so the scene tends to grow.
      const unsigned op = objects.empty() ? 0 : rng() % 8;
      if (op <= 1) {
        GameObject& o = world().CreateGameObject("o");
        if (rng() % 2) o.AddComponent<SphereCollider>();
        else o.AddComponent<BoxCollider>();
        objects.push_back(&o);
      } else if (op == 2) {
        // Each copy brings a sphere and a box, so two colliders join with one change.
        objects.push_back(&world().Instantiate(prefab, {1, 0, 0}, Quaternion::identity()));
      } else if (op == 3) {
        pick().AddComponent<BoxCollider>();
      } else if (op == 4) {
        // This flips the collider's own flag, possibly while its object is inactive. Such a
        // collider must stay out of the registry until both conditions hold.
        if (Collider* c = pickCollider()) c->SetEnabled(!c->enabled());
      } else if (op == 5) {
        GameObject& o = pick();
        o.SetActive(!o.activeSelf());
      } else if (op == 6) {
        GameObject& o = pick();
        // The pointer leaves the list before the object is destroyed, so that pick() can't return
        // a dead object later.
        std::erase(objects, &o);
        world().DestroyImmediate(o);
      } else if (Collider* c = pickCollider()) {
        world().DestroyImmediate(*c);
      }
    }
    ExpectRegistryMatchesScene(world(), "after a round of changes");
    if (round == 20) {
      // None of these objects is a child of another, so destroying one can't invalidate a pointer
      // further along. The list is cleared afterwards, and the next round starts from an empty
      // scene.
      for (GameObject* o : objects) world().DestroyImmediate(*o);
      objects.clear();
      ExpectRegistryMatchesScene(world(), "after every collider left");
    }
  }
}

// The three-lane box must give the one-axis box's bits for every input: ordinary
// poses, turned ones, signed zeros, tiny and huge values, infinities and NaNs.
TEST(BoxBoundsTest, AllAxesAtOnceGiveTheBitsOfOneAxisAtATime) {
  const float inf = std::numeric_limits<float>::infinity();
  // 1e-40 is below the smallest normal float, so it covers subnormal input. NaN appears with both
  // signs because the sign bit takes part in the comparison.
  const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e30f, -1e30f, 1e-40f, inf, -inf,
                            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> any(-100.0f, 100.0f);
  for (int n = 0; n < 50000; ++n) {
    float v[16];
    const unsigned specialShare = n % 4 == 0 ? 1 : 5;  // some cases of special values only
    // A remainder by 1 is always 0, so every fourth case is built from specials alone; in the rest
    // about one value in five is special.
    for (float& x : v) x = rng() % specialShare == 0 ? specials[rng() % std::size(specials)] : any(rng);
    // The raw components are not normalised. About half of these rotations are then replaced by a
    // proper Euler turn, and a quarter of all cases end up as the identity.
    Quaternion r{v[0], v[1], v[2], v[3]};
    if (rng() % 2) r = Quaternion::Euler(v[0], v[1], v[2]);
    if (rng() % 4 == 0) r = Quaternion::identity();
    const Vector3 p{v[4], v[5], v[6]}, s = rng() % 3 ? Vector3{v[7], v[8], v[9]} : Vector3::one();
    const Vector3 center = rng() % 3 ? Vector3{v[10], v[11], v[12]} : Vector3::zero(), size{v[13], v[14], v[15]};
    const Bounds one = detail::BoxBoundsOneAxisAtATime(p, r, s, center, size);
    const Bounds all = detail::BoxBounds(p, r, s, center, size);
    // Compares bytes, not values: with == a NaN would differ from itself, and -0 would pass for
    // +0.
    if (std::memcmp(&one, &all, sizeof one) != 0) {
      ADD_FAILURE() << "case " << n << ": (" << all.center.x << " " << all.center.y << " " << all.center.z << ") ("
                    << all.size.x << " " << all.size.y << " " << all.size.z << ") instead of (" << one.center.x << " "
                    << one.center.y << " " << one.center.z << ") (" << one.size.x << " " << one.size.y << " "
                    << one.size.z << ")";
      // One mismatch is enough; going on could print thousands of similar failures.
      break;
    }
  }
}

// The loose boxes broad phases test first hold the exact box, for every pose
// (turned or not, a quaternion of any norm, large and tiny values) and also for
// a pose equal in value with a -0 for a +0; one that cannot say so declines. (An
// exact box with a not-a-number in it meets nothing, whatever holds it.)
TEST(BoxBoundsTest, LooseBoxesHoldTheExactBox) {
  // 3e38 is close to the largest float, so merely doubling it overflows to infinity.
  const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e30f, -1e30f, 1e-40f, 3e38f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> any(-100.0f, 100.0f);
  // Equal faces count as held. A NaN in the loose box makes a comparison false, so such a box
  // fails instead of passing unnoticed.
  auto holds = [](Vector3 lo, Vector3 hi, const Bounds& b) {
    const Vector3 bl = b.min(), bh = b.max();
    return lo.x <= bl.x && lo.y <= bl.y && lo.z <= bl.z && hi.x >= bh.x && hi.y >= bh.y && hi.z >= bh.z;
  };
  // Flips the sign of each zero and leaves other values alone, so the result compares equal to the
  // input but differs in its bits.
  auto signedZeros = [](Vector3 v) { return Vector3{v.x == 0 ? -v.x : v.x, v.y == 0 ? -v.y : v.y, v.z == 0 ? -v.z : v.z}; };
  int checked = 0;
  for (int n = 0; n < 50000; ++n) {
    float v[16];
    const unsigned specialShare = n % 4 == 0 ? 2 : 9;
    for (float& x : v) x = rng() % specialShare == 0 ? specials[rng() % std::size(specials)] : any(rng);
    // Ordinary components shrink to the range -2 to 2, which gives quaternions with norms well
    // away from 1.
    Quaternion r{v[0] * 0.02f, v[1] * 0.02f, v[2] * 0.02f, v[3] * 0.02f};
    if (rng() % 2) r = Quaternion::Euler(v[0], v[1], v[2]);
    if (rng() % 4 == 0) r = Quaternion::identity();
    const Vector3 p{v[4], v[5], v[6]}, s = rng() % 3 ? Vector3{v[7], v[8], v[9]} * 0.05f : Vector3::one();
    const Vector3 center = rng() % 3 ? Vector3{v[10], v[11], v[12]} * 0.1f : Vector3::zero(), size{v[13], v[14], v[15]};
    const Bounds exact = detail::BoxBounds(p, r, s, center, size);
    const Vector3 elo = exact.min(), ehi = exact.max();
    // One NaN among the six corner values makes the whole sum NaN, so a single test covers them
    // all.
    if (std::isnan(elo.x + elo.y + elo.z + ehi.x + ehi.y + ehi.z)) continue;  // meets nothing
    // The exact box comes from p alone, and the loose boxes made from either form of the position
    // must hold it.
    for (const Vector3& q : {p, signedZeros(p)}) {
      Vector3 c;
      float half, reach;
      // The centre and half side are used only when the call returns true; false means that it
      // declines to give a cube.
      if (detail::LooseBoxCube(q, r, s, center, size, c, half)) {
        ++checked;
        ASSERT_TRUE(holds({c.x - half, c.y - half, c.z - half}, {c.x + half, c.y + half, c.z + half}, exact))
            << n << " p " << q.x << " " << q.y << " " << q.z << " r " << r.x << " " << r.y << " " << r.z << " " << r.w
            << " s " << s.x << " " << s.y << " " << s.z << " c " << center.x << " " << center.y << " " << center.z
            << " size " << size.x << " " << size.y << " " << size.z << " exact " << exact.center.x << " "
            << exact.center.y << " " << exact.center.z << " / " << exact.size.x << " " << exact.size.y << " "
            << exact.size.z << " cube " << c.x << " " << c.y << " " << c.z << " / " << half;
      }
      // The reach is measured from the position, not from the box's centre, so it must cover the
      // offset too. Unturned and at scale 1, an offset of 10 with size 2 needs a reach of at least
      // 11.
      if (detail::LooseBoxReach(q, r, s, center, size, reach)) {
        ++checked;
        ASSERT_TRUE(holds({q.x - reach, q.y - reach, q.z - reach}, {q.x + reach, q.y + reach, q.z + reach}, exact)) << n;
      }
    }
  }
  // Each case can add up to four checks. The floor keeps the test from passing because both
  // functions decline nearly everything.
  EXPECT_GT(checked, 50000);
}

// Bounds take a centre and a full size, so b runs from -1 to 1. A box of size 2 at x = 2 starts at
// 1 and shares a face; at 2.1 it starts at 1.1 and misses. Encapsulating x = 3 moves only the
// upper x face.
TEST(BoundsTest, ContainsAndIntersectsIncludeTheFaces) {
  Bounds b({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(b.Contains({1, 1, 1}));
  EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
  EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));
  EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
  b.Encapsulate({3, 0, 0});
  ExpectNear(b.min(), {-1, -1, -1});
  ExpectNear(b.max(), {3, 1, 1});
}

}  // namespace

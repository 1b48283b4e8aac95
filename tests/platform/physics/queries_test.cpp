/*
 * Casts rays and overlaps spheres in small scenes whose distances can be worked out by hand. The
 * fixture's two helpers each place one object with one collider, and the queries then search the
 * fixture's world. Creation order matters, because overlap results are expected in scene order. A
 * hit record is reused from cast to cast, and its fields are read only after a cast that returned
 * true.
 */
#include <vector>

#include "platform/physics/Queries.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class QueriesTest : public robo::test::WorldFixture {
 protected:
  Collider& Box(const char* name, Vector3 at, Vector3 size = Vector3::one()) {
    auto& o = world().CreateGameObject(name);
    o.transform().SetPosition(at);
    return o.AddComponent<BoxCollider>([&](BoxCollider& b) { b.size = size; });
  }
  Collider& Ball(const char* name, Vector3 at, float radius) {
    auto& o = world().CreateGameObject(name);
    o.transform().SetPosition(at);
    return o.AddComponent<SphereCollider>([&](SphereCollider& s) { s.radius = radius; });
  }
};

TEST_F(QueriesTest, RaycastFindsTheNearestColliderWithinReach) {
  Box("far", {0, 0, 10});
  Collider& near = Box("near", {0, 0, 5});
  Ball("ball", {0, 0, 8}, 1.0f);
  RaycastHit hit;
  // The direction has length 2, yet the distance is still 4.5 in world units: the near box is
  // centred at 5 and its face lies half a unit closer. A reach of 4.4 therefore falls short, and a
  // zero direction hits nothing.
  ASSERT_TRUE(Queries::Raycast(world(), {0, 0, 0}, {0, 0, 2}, 100.0f, hit));
  EXPECT_EQ(hit.collider, &near);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
  EXPECT_FALSE(Queries::Raycast(world(), {0, 0, 0}, {0, 0, 1}, 4.4f, hit));
  EXPECT_FALSE(Queries::Raycast(world(), {0, 0, 0}, {0, 0, -1}, 100.0f, hit));
  EXPECT_FALSE(Queries::Raycast(world(), {0, 0, 0}, Vector3::zero(), 100.0f, hit));
}

TEST_F(QueriesTest, RaycastMeetsSpheresAsSpheresAndSkipsTriggersInactiveAndFiltered) {
  Collider& ball = Ball("ball", {0, 0, 10}, 1.0f);
  RaycastHit hit;
  // Passing 1.2 beside the centre misses the sphere though it crosses its bounding box's corner region.
  EXPECT_FALSE(Queries::Raycast(world(), {0.95f, 0.95f, 0}, {0, 0, 1}, 100.0f, hit));
  // At 0.6 beside the centre of a unit sphere, the surface lies sqrt(1 - 0.36) = 0.8 before the
  // centre, so the hit is at 9.2.
  ASSERT_TRUE(Queries::Raycast(world(), {0.6f, 0, 0}, {0, 0, 1}, 100.0f, hit));
  EXPECT_EQ(hit.collider, &ball);
  EXPECT_NEAR(hit.distance, 10.0f - 0.8f, 1e-3f);

  Collider& trigger = Box("trigger", {0, 0, 5});
  trigger.isTrigger = true;
  Collider& hidden = Box("hidden", {0, 0, 6});
  hidden.gameObject().SetActive(false);
  Collider& filtered = Box("filtered", {0, 0, 7});
  ASSERT_TRUE(Queries::Raycast(world(), {0, 0, 0}, {0, 0, 1}, 100.0f, hit));
  EXPECT_EQ(hit.collider, &filtered);
  QueryOptions options;
  // Returning true keeps a collider. The context pointer comes back as the second argument, here
  // naming the one to leave out.
  options.filter = [](const Collider& c, const void* skip) { return &c != skip; };
  options.context = &filtered;
  ASSERT_TRUE(Queries::Raycast(world(), {0, 0, 0}, {0, 0, 1}, 100.0f, hit, options));
  EXPECT_EQ(hit.collider, &ball);
  // The filter stays in force. The trigger at 5 now wins over the ball, while the inactive box is
  // still passed over.
  options.includeTriggers = true;
  ASSERT_TRUE(Queries::Raycast(world(), {0, 0, 0}, {0, 0, 1}, 100.0f, hit, options));
  EXPECT_EQ(hit.collider, &trigger);
}

TEST_F(QueriesTest, ARayStartingInsideAVolumeHitsItAtOnce) {
  Collider& box = Box("box", {0, 0, 0}, {4, 4, 4});
  RaycastHit hit;
  // The box reaches to x = 2 and the ray ends at 1.5, so it crosses no face; starting inside is
  // what counts.
  ASSERT_TRUE(Queries::Raycast(world(), {0.5f, 0, 0}, {1, 0, 0}, 1.0f, hit));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_FLOAT_EQ(hit.distance, 0.0f);
}

TEST_F(QueriesTest, OverlapSphereListsEveryColliderWithinTheRadiusInSceneOrder) {
  Collider& a = Box("a", {3, 0, 0});          // face at 2.5
  Collider& b = Ball("b", {0, 0, 3.4f}, 0.5f);  // surface at 2.9
  Box("c", {0, 3.6f, 0});                       // face at 3.1
  Collider& d = Box("d", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
  // Starts with an entry to show that the query replaces the contents; appending would list d
  // twice.
  std::vector<Collider*> out{&d};
  Queries::OverlapSphere(world(), Vector3::zero(), 3.0f, out);
  EXPECT_EQ(out, (std::vector<Collider*>{&a, &b, &d}));
  Queries::OverlapSphere(world(), Vector3::zero(), 2.5f, out);  // touching counts
  EXPECT_EQ(out, (std::vector<Collider*>{&a, &d}));
  // A negative radius finds nothing, even though d surrounds the centre.
  Queries::OverlapSphere(world(), Vector3::zero(), -1.0f, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace

// Math conventions and the seeded random source.

#include <gtest/gtest.h>

#include <map>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "support/Expect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Checks rotation conventions, transform parenting and the seeded random source against values
// that can be worked out by hand. This wrapper gives the shared vector comparison a default
// tolerance of 0.001 for the whole file. Rotations are compared by the angle between quaternions,
// since different Euler triples can stand for the same one. The random tests use fixed seeds, so
// their statistical limits give the same result on every run.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) { robo::test::ExpectNear(a, b, eps); }

TEST(MathTest, EulerRoundTripsAndAppliesZThenXThenY) {
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 270, 5}, {300, 90, 180}, {89, 0, 0}, {0, 359, 0}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    Quaternion back = Quaternion::Euler(q.eulerAngles());
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.x << " " << e.y << " " << e.z;
  }
  // Yaw of 90 turns forward (+z) to +x.
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  // Pitch of 90 turns forward down.
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
  // Order: z first, then x, then y.
  Quaternion q = Quaternion::Euler(30, 60, 90);
  // The rightmost factor acts first: 90 about z, then 30 about x, then 60 about y.
  Quaternion manual = Quaternion::AngleAxis(60, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                      Quaternion::AngleAxis(90, Vector3::forward());
  EXPECT_LT(Quaternion::Angle(q, manual), 0.01f);
}

TEST(MathTest, GimbalLockStillGivesAnEquivalentRotation) {
  // At these pitches the y and z turns share an axis, so the original angles cannot be told apart.
  // Only the resulting rotation has to survive the round trip.
  for (float x : {90.0f, 270.0f}) {
    Quaternion q = Quaternion::Euler(x, 40, 0);
    EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(q.eulerAngles())), 0.1f);
  }
}

TEST(MathTest, LookRotationPointsForwardWithUpKept) {
  Vector3 dir{3, 0, 4};
  Quaternion q = Quaternion::LookRotation(dir);
  // The direction has length 5, so forward must come out as (0.6, 0, 0.8).
  ExpectNear(q * Vector3::forward(), dir.normalized());
  ExpectNear(q * Vector3::up(), Vector3::up());
  // Looking straight up leaves the usual up direction parallel to the view, and a zero vector has
  // no direction at all; the first must still point the right way and the second gives identity.
  ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

class TransformTest : public robo::test::WorldFixture {};

TEST_F(TransformTest, ChildFollowsParentAndReparentingKeepsWorldPlacement) {
  auto& parent = world().CreateGameObject("p");
  auto& child = world().CreateGameObject("c", &parent.transform());
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  child.transform().localPosition = {0, 0, 1};
  // The parent's yaw of 90 turns the local (0, 0, 1) into (1, 0, 0); adding its position (10, 0,
  // 0) gives (11, 0, 0).
  ExpectNear(child.transform().position(), {11, 0, 0});
  // Detaching and attaching both rewrite the local values so that the world placement stays, which
  // is why the local (0, 0, 1) returns below.
  child.transform().SetParent(nullptr);
  ExpectNear(child.transform().position(), {11, 0, 0});
  ExpectNear(child.transform().eulerAngles(), {0, 90, 0});
  child.transform().SetParent(&parent.transform());
  ExpectNear(child.transform().localPosition, {0, 0, 1});
  child.transform().Translate({0, 0, 1});  // own axes: forward is +x in the world
  ExpectNear(child.transform().position(), {12, 0, 0});
  parent.transform().SetParent(&child.transform());  // a cycle is refused
  EXPECT_EQ(parent.transform().parent(), nullptr);
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 1u);
}

TEST(RandomTest, SameSeedSameSequenceDifferentSeedDifferentSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    std::uint64_t x = a.NextU64();
    EXPECT_EQ(x, b.NextU64());
    // Gathered over all draws, because two different sequences may still agree at a single
    // position.
    differs |= x != c.NextU64();
  }
  EXPECT_TRUE(differs);
}

TEST(RandomTest, IntegerRangeIsHalfOpenUniformAndDegenerateRangesGiveMin) {
  Random r(7);
  std::map<int, int> counts;
  const int draws = 60000;
  // The upper bound is left out, so the values run from -2 to 3, six in all.
  for (int i = 0; i < draws; ++i) counts[r.Range(-2, 4)]++;
  ASSERT_EQ(counts.size(), 6u);
  EXPECT_EQ(counts.begin()->first, -2);
  EXPECT_EQ(counts.rbegin()->first, 3);
  // Each value is expected 10000 times, give or take 1000.
  for (auto [v, n] : counts) EXPECT_NEAR(n, draws / 6, draws / 60) << v;
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 1), 5);
  EXPECT_EQ(r.Range(0, 1), 0);
  // The width of this range, 2^32 - 1, does not fit in an int, so computing it in that type would
  // overflow.
  EXPECT_EQ(r.Range(INT32_MIN, INT32_MAX) < INT32_MAX, true);
}

TEST(RandomTest, FloatRangeIncludesBothEndsAndStaysInside) {
  Random r(9);
  // Each starts at the opposite end, so the draws pull them apart.
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 200000; ++i) {
    float v = r.Range(-1.0f, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 1.0f);
    float u = r.value();
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  // With 200000 even draws, about 20 should fall within 0.0001 of each end.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1.0f - 1e-4f);
  // The ends themselves are reachable: the mapping divides 24 bits by 2^24 - 1.
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace

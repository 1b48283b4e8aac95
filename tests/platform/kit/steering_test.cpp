// Turning: the heading rotation is Quaternion::Euler(0, y, 0) bit for bit, and a
// turn repeated from its memo leaves exactly the rotation a computed turn leaves,
// whatever changed between the calls.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/kit/Steering.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Bit for bit, so that signed zeros and NaNs count.
::testing::AssertionResult SameBits(Quaternion a, Quaternion b) {
  if (Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z) && Bits(a.w) == Bits(b.w))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "{" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << "} vs {" << b.x
                                       << ", " << b.y << ", " << b.z << ", " << b.w << "}";
}

TEST(HeadingRotationTest, IsEulerAboutUpBitForBit) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> angles = {0.0f,
                               -0.0f,
                               90.0f,
                               -90.0f,
                               180.0f,
                               -180.0f,
                               360.0f,
                               720.0f,
                               1e-40f,
                               -1e-40f,
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               inf,
                               -inf,
                               std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN()};
  // Every 1/64 degree over three turns either way, where the signs of sine and
  // cosine take every combination.
  for (int i = -3 * 360 * 64; i <= 3 * 360 * 64; ++i) angles.push_back(static_cast<float>(i) / 64.0f);
  // Bit patterns spread over every exponent.
  for (std::uint64_t b = 0; b < (1ull << 32); b += 0x10001ull * 97) angles.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
  for (float y : angles) ASSERT_TRUE(SameBits(HeadingRotation(y), Quaternion::Euler(0.0f, y, 0.0f))) << "y = " << y << " (" << std::hex << Bits(y) << ")";
}

// Two transforms side by side: one turned with a memo, one without. After every
// call their local rotations must match bit for bit.
class TurnMemoTest : public robo::test::WorldFixture {
 protected:
  struct Pair {
    Transform* memoised;
    Transform* computed;
  };
  Pair MakePair(Transform* parentA = nullptr, Transform* parentB = nullptr) {
    Transform& a = world().CreateGameObject("memoised").transform();
    Transform& b = world().CreateGameObject("computed").transform();
    if (parentA) a.SetParent(parentA, false);
    if (parentB) b.SetParent(parentB, false);
    return {&a, &b};
  }
  void Turn(const Pair& p, Vector3 direction, float maxDegrees, const std::string& step) {
    TurnTowards(*p.memoised, direction, maxDegrees, memo);
    TurnTowards(*p.computed, direction, maxDegrees);
    EXPECT_TRUE(SameBits(p.memoised->localRotation, p.computed->localRotation)) << step;
  }
  TurnMemo memo;
};

TEST_F(TurnMemoTest, ARepeatedTurnMatchesAComputedOneWhateverChangesBetweenCalls) {
  Transform& parentA = world().CreateGameObject("parent a").transform();
  Transform& parentB = world().CreateGameObject("parent b").transform();
  for (Transform* parent : {&parentA, &parentB}) parent->SetRotation(Quaternion::Euler(0, 33, 0));
  const Pair p = MakePair(&parentA, &parentB);
  // Turns until the heading is reached and the same call leaves the rotation as it
  // is, so that every later call with the same inputs is a repeat; then one input
  // changes.
  auto hold = [&](Vector3 direction, float maxDegrees, const std::string& step) {
    for (int i = 0; i < 40; ++i) Turn(p, direction, maxDegrees, step + ", call " + std::to_string(i));
    const Quaternion reached = p.memoised->localRotation;
    Turn(p, direction, maxDegrees, step + ", holding");
    ASSERT_TRUE(SameBits(p.memoised->localRotation, reached)) << step << ": no steady heading";
  };
  hold({3, 7, -2}, 12.0f, "first target");
  Turn(p, {3, 7, -1.5f}, 12.0f, "target moved");
  hold({3, 7, -1.5f}, 12.0f, "second target");
  Turn(p, {3, 7, -1.5f}, 0.0f, "no turning allowed");
  Turn(p, {3, -4, -1.5f}, 12.0f, "height changed (ignored)");
  hold({3, 7, -1.5f}, 12.0f, "second target again");
  for (Transform* t : {p.memoised, p.computed}) t->SetRotation(Quaternion::Euler(0, -120, 0));
  Turn(p, {3, 7, -1.5f}, 12.0f, "turned by someone else");
  hold({3, 7, -1.5f}, 12.0f, "back on target");
  for (Transform* parent : {&parentA, &parentB}) parent->SetRotation(Quaternion::Euler(0, 80, 0));
  Turn(p, {3, 7, -1.5f}, 12.0f, "parent turned");
  hold({3, 7, -1.5f}, 12.0f, "on target under the turned parent");
  // Unparented, keeping the local rotation as it is: the world rotation changes.
  for (Transform* t : {p.memoised, p.computed}) t->SetParent(nullptr, false);
  Turn(p, {3, 7, -1.5f}, 12.0f, "unparented");
  hold({3, 7, -1.5f}, 12.0f, "on target without a parent");
  // A direction too short to turn by leaves the rotation alone.
  const Quaternion before = p.memoised->localRotation;
  Turn(p, {1e-5f, 0, 0}, 12.0f, "no direction");
  EXPECT_TRUE(SameBits(p.memoised->localRotation, before));
  Turn(p, {-2, 0, 1}, 12.0f, "after no direction");
}

TEST_F(TurnMemoTest, AMemoSharedByTwoTransformsStillMatches) {
  const Pair first = MakePair();
  const Pair second = MakePair();
  for (Transform* t : {second.memoised, second.computed}) t->SetRotation(Quaternion::Euler(0, 170, 0));
  for (int i = 0; i < 10; ++i) {
    Turn(first, {1, 0, 1}, 30.0f, "first, call " + std::to_string(i));
    Turn(second, {1, 0, 1}, 30.0f, "second, call " + std::to_string(i));
  }
  // Both reached the heading from different sides.
  EXPECT_TRUE(SameBits(first.memoised->localRotation, second.memoised->localRotation));
}

}  // namespace

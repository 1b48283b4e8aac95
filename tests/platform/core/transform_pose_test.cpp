// World poses are cached; every way a hierarchy can change shows in the next read.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "support/Expect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class TransformPoseTest : public robo::test::WorldFixture {};

TEST_F(TransformPoseTest, ReadsFollowFieldWritesAnywhereUpTheHierarchyAndReparenting) {
  GameObject& root = world().CreateGameObject("root");
  GameObject& mid = world().CreateGameObject("mid", &root.transform());
  GameObject& leaf = world().CreateGameObject("leaf", &mid.transform());
  leaf.transform().localPosition = {1, 0, 0};
  EXPECT_EQ(leaf.transform().position(), (Vector3{1, 0, 0}));
  root.transform().localPosition = {0, 5, 0};  // a field write, no setter
  EXPECT_EQ(leaf.transform().position(), (Vector3{1, 5, 0}));
  mid.transform().localScale = {2, 2, 2};
  EXPECT_EQ(leaf.transform().position(), (Vector3{2, 5, 0}));
  EXPECT_EQ(leaf.transform().lossyScale(), (Vector3{2, 2, 2}));
  root.transform().localRotation = Quaternion::Euler({0, 90, 0});
  const Vector3 turned = leaf.transform().position();
  EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
  EXPECT_NEAR(turned.z, -2.0f, 1e-5f);
  leaf.transform().SetParent(nullptr);
  EXPECT_NEAR(leaf.transform().position().z, -2.0f, 1e-5f);
  leaf.transform().SetParent(&mid.transform(), false);  // local values kept: (0, 5, -2) under mid
  EXPECT_NEAR(leaf.transform().position().y, 15.0f, 1e-4f);
  // The cached read equals a fresh computation from the chain, bit for bit.
  const Transform& m = mid.transform();
  const Vector3 expected = m.position() + m.rotation() * Vector3::Scale(m.lossyScale(), leaf.transform().localPosition);
  EXPECT_EQ(leaf.transform().position(), expected);
}

// Reads and writes of world values under a parent give, bit for bit, what the
// general formulas give, whatever the parent's pose (the identity pose has a
// shortcut) and whatever the values (zeros of either sign, tiny, huge, infinite,
// not a number). A not-a-number result only has to be one: which of its bit
// patterns comes out depends on the order the compiler gives the operands.
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }
bool SameBits(Vector3 a, Vector3 b) { return SameFloat(a.x, b.x) && SameFloat(a.y, b.y) && SameFloat(a.z, b.z); }
bool SameBits(Quaternion a, Quaternion b) {
  return SameFloat(a.x, b.x) && SameFloat(a.y, b.y) && SameFloat(a.z, b.z) && SameFloat(a.w, b.w);
}

TEST_F(TransformPoseTest, WorldValuesUnderAParentMatchTheGeneralFormulasBitForBit) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> values{0.0f, -0.0f, 1.0f, -1.0f, 0.375f, -2.5e7f, 1e-40f, -3e38f, inf, nan};
  struct ParentPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  const std::vector<ParentPose> poses{
      {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
      {{-0.0f, 0, 0}, Quaternion::identity(), {1, 1, 1}},
      {{0, 0, 0}, {-0.0f, -0.0f, -0.0f, 1.0f}, {1, 1, 1}},
      {{0, 0, 0}, Quaternion::identity(), {1, 2, 1}},
      {{3, -1, 0.5f}, Quaternion::Euler({10, 70, -5}), {2, 0.5f, 1}},
  };
  GameObject& parent = world().CreateGameObject("parent");
  Transform& child = world().CreateGameObject("child", &parent.transform()).transform();
  for (const ParentPose& pose : poses) {
    parent.transform().localPosition = pose.position;
    parent.transform().localRotation = pose.rotation;
    parent.transform().localScale = pose.scale;
    const Vector3 p = pose.position, s = pose.scale;
    const Quaternion r = pose.rotation;
    for (float x : values)
      for (float y : values)
        for (float z : values) {
          const Vector3 v{x, y, z};
          child.SetPosition(v);
          const Vector3 rotated = Quaternion::Inverse(r) * (v - p);
          const Vector3 local{rotated.x * (1.0f / s.x), rotated.y * (1.0f / s.y), rotated.z * (1.0f / s.z)};
          ASSERT_TRUE(SameBits(child.localPosition, local)) << x << " " << y << " " << z;
          child.localPosition = v;
          ASSERT_TRUE(SameBits(child.position(), p + r * Vector3::Scale(s, v))) << x << " " << y << " " << z;
          for (float w : {1.0f, -0.0f, 0.0f, nan, 0.5f}) {
            const Quaternion q{x, y, z, w};
            const Quaternion expected = (Quaternion::Inverse(r) * q).normalized();
            child.SetRotation(q);
            ASSERT_TRUE(SameBits(child.localRotation, expected)) << x << " " << y << " " << z << " " << w;
            child.SetPositionAndRotation(v, q);
            ASSERT_TRUE(SameBits(child.localPosition, local) && SameBits(child.localRotation, expected))
                << x << " " << y << " " << z << " " << w;
          }
        }
  }
}

}  // namespace

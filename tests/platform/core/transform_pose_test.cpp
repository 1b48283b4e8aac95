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
            // Moving in world axes from there: SetPosition(position() + offset).
            const Vector3 offset{z, w, x};
            const Vector3 world = p + r * Vector3::Scale(s, local);
            const Vector3 back = Quaternion::Inverse(r) * (world + offset - p);
            const Vector3 moved{back.x * (1.0f / s.x), back.y * (1.0f / s.y), back.z * (1.0f / s.z)};
            child.Translate(offset, Space::World);
            ASSERT_TRUE(SameBits(child.localPosition, moved)) << x << " " << y << " " << z << " " << w;
          }
        }
  }
}

// Reading a world pose skips the arithmetic when every transform above is at the
// identity in its local values; the result is what the formulas give through the
// whole chain, bit for bit, also when one transform up the chain (not the parent)
// is not at the identity, or holds a -0.
TEST_F(TransformPoseTest, WorldPoseReadsUnderAChainMatchTheFormulasThroughEveryLevel) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> values{0.0f, -0.0f, 1.0f, -0.375f, 1e-40f, 3e38f, inf, nan};
  Transform& root = world().CreateGameObject("root").transform();
  Transform& mid = world().CreateGameObject("mid", &root).transform();
  Transform& parent = world().CreateGameObject("parent", &mid).transform();
  Transform& child = world().CreateGameObject("child", &parent).transform();
  struct Compose {
    Vector3 p;
    Quaternion r;
    Vector3 s;
    Compose Then(const Transform& t) const {
      return {p + r * Vector3::Scale(s, t.localPosition), r * t.localRotation, Vector3::Scale(s, t.localScale)};
    }
  };
  auto expectChain = [&](const char* when) {
    Vector3 p, s;
    Quaternion r;
    for (float x : values)
      for (float y : values) {
        child.localPosition = {x, y, 2.0f};
        child.localRotation = {y, 0.0f, x, 1.0f};
        child.localScale = {1.0f, x, y};
        const Compose e =
            Compose{root.localPosition, root.localRotation, root.localScale}.Then(mid).Then(parent).Then(child);
        child.GetWorldPose(p, r, s);
        ASSERT_TRUE(SameBits(p, e.p) && SameBits(r, e.r) && SameBits(s, e.s)) << when << " " << x << " " << y;
        ASSERT_TRUE(SameBits(child.position(), e.p) && SameBits(child.rotation(), e.r) &&
                    SameBits(child.lossyScale(), e.s))
            << when << " " << x << " " << y;
      }
  };
  expectChain("all at the identity");
  root.localPosition = {-0.0f, 0.0f, 0.0f};
  expectChain("a -0 at the root");
  root.localPosition = {0.0f, 0.0f, 0.0f};
  mid.localRotation = Quaternion::Euler({0, 30, 0});
  expectChain("the middle turned");
  mid.localRotation = Quaternion::identity();
  root.localScale = {1.0f, 2.0f, 1.0f};
  expectChain("the root scaled");
  root.localScale = Vector3::one();
  expectChain("back at the identity");
}

// The conversions a parent remembers (the last position and rotation set under it,
// and that position's way back to the world) hold only while the parent's world
// pose is unchanged, whoever changed it and however, and whichever parent asks.
TEST_F(TransformPoseTest, RememberedConversionsFollowEveryParentsPose) {
  const Vector3 at{4.0f, -0.0f, 1.5f};
  const Quaternion turn = Quaternion::Euler({0, 40, 0});
  const Vector3 offset{0.5f, 0.0f, -2.0f};
  GameObject& root = world().CreateGameObject("root");
  // More parents than remembered poses, some of them equal, some under the root.
  std::vector<Transform*> parents;
  for (int i = 0; i < 9; ++i) {
    Transform* up = i % 3 == 2 ? &root.transform() : nullptr;
    Transform& t = world().CreateGameObject("parent", up).transform();
    t.localPosition = i % 2 ? Vector3{float(i), 0, 0} : Vector3::zero();
    t.localRotation = i % 4 == 1 ? Quaternion::Euler({0, 10.0f * float(i), 0}) : Quaternion::identity();
    parents.push_back(&t);
  }
  std::vector<Transform*> children;
  for (Transform* parent : parents) children.push_back(&world().CreateGameObject("child", parent).transform());
  auto expectFormulas = [&](Transform& child, const char* when) {
    const Transform& parent = *child.parent();
    const Vector3 local = parent.InverseTransformPoint(at);
    const Quaternion rotation = (Quaternion::Inverse(parent.rotation()) * turn).normalized();
    child.SetPositionAndRotation(at, turn);
    EXPECT_TRUE(SameBits(child.localPosition, local) && SameBits(child.localRotation, rotation)) << when;
    child.SetPosition(at);
    EXPECT_TRUE(SameBits(child.localPosition, local)) << when;
    child.SetRotation(turn);
    EXPECT_TRUE(SameBits(child.localRotation, rotation)) << when;
    const Vector3 moved = parent.InverseTransformPoint(parent.TransformPoint(local) + offset);
    child.Translate(offset, Space::World);
    EXPECT_TRUE(SameBits(child.localPosition, moved)) << when;
  };
  for (int round = 0; round < 2; ++round)
    for (Transform* child : children) expectFormulas(*child, "alternating parents");
  root.transform().localPosition = {0.0f, 2.0f, 0.0f};  // a field write two levels up
  for (Transform* child : children) expectFormulas(*child, "after the root moved");
  for (Transform* parent : parents) parent->localScale = {2.0f, 1.0f, 0.5f};
  for (Transform* child : children) expectFormulas(*child, "after the parents were scaled");
  parents[0]->SetParent(parents[1]);
  expectFormulas(*children[0], "after reparenting");
}

// Placing children at a point under a pose goes by what was last converted there:
// a position converted alone, a rotation converted alone, and children moved or
// written to since, each still give the general formulas' values.
TEST_F(TransformPoseTest, PlacingAtARememberedPointFollowsWhatWasConvertedAndTheChildsOwnFields) {
  const Vector3 at{2.0f, 0.0f, -3.0f};
  const Quaternion turn = Quaternion::Euler({0, 25, 0});
  const Vector3 offset{0.5f, 1.0f, -0.25f};
  GameObject& parent = world().CreateGameObject("parent");
  std::vector<Transform*> children;
  for (int i = 0; i < 4; ++i) children.push_back(&world().CreateGameObject("child", &parent.transform()).transform());
  // More poses than are remembered, each turned its own way, so entries are
  // filled afresh after holding other poses' conversions of the same inputs.
  for (int pose = 0; pose < 7; ++pose) {
    parent.transform().localPosition = {float(pose), 0.0f, 0.0f};
    parent.transform().localRotation = Quaternion::Euler({0.0f, 20.0f * float(pose), 0.0f});
    const Transform& up = parent.transform();
    const Vector3 local = up.InverseTransformPoint(at);
    const Quaternion rotation = (Quaternion::Inverse(up.rotation()) * turn).normalized();
    children[0]->SetPosition(at);  // the point alone
    children[1]->SetPositionAndRotation(at, turn);
    EXPECT_TRUE(SameBits(children[1]->localPosition, local) && SameBits(children[1]->localRotation, rotation));
    children[2]->SetRotation(Quaternion::identity());  // another rotation alone
    children[2]->SetPositionAndRotation(at, turn);
    EXPECT_TRUE(SameBits(children[2]->localPosition, local) && SameBits(children[2]->localRotation, rotation));
    for (Transform* child : children) child->SetPositionAndRotation(at, turn);
    children[3]->localPosition = children[3]->localPosition + Vector3{0.0f, 0.0f, 1.0f};  // a field write
    for (Transform* child : children) {
      const Vector3 moved = up.InverseTransformPoint(up.TransformPoint(child->localPosition) + offset);
      child->Translate(offset, Space::World);
      EXPECT_TRUE(SameBits(child->localPosition, moved)) << pose;
      EXPECT_TRUE(SameBits(child->localRotation, rotation)) << pose;
    }
  }
}

}  // namespace

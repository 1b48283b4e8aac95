// World poses are cached; every way a hierarchy can change shows in the next read.

#include <gtest/gtest.h>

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

}  // namespace

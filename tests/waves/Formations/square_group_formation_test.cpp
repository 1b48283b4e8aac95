// Square formations: grid sizes, order and spacing from the unit's collider,
// computed in 32-bit floats; units without a collider.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/physics/Physics.h"
#include "support/WorldFixture.h"
#include "waves/Formations/SquareGroupFormation.h"

using namespace platform;
using Skirmora::Formations::SquareGroupFormation;

namespace {

// Checks square layouts by asking the formation for offsets and comparing them with values written
// out by hand or recomputed by Grid. A test makes a unit, may change its collider or transform,
// and calls MakeFormation either for a new list or to fill the caller's. The fixture holds one
// formation per test, so whatever it keeps between calls carries over within that test. Spacing is
// the collider's world width and depth times 1.15, or 1 without a collider.
class SquareGroupFormationTest : public robo::test::WorldFixture {
 protected:
  SquareGroupFormation& formation = world().CreateGameObject("site").AddComponent<SquareGroupFormation>();

  GameObject& Unit(Vector3 size, const char* name = "Enemy(Clone)") {
    auto& u = world().CreateGameObject(name);
    u.transform().SetPosition({40, 3, -7});  // where the unit stands does not matter
    u.AddComponent<BoxCollider>([&](BoxCollider& b) { b.size = size; });
    return u;
  }
};

// The grid as the formation documents it, in floats.
std::vector<Vector3> Grid(int n, float sx, float sz) {
  // Needs n of at least 1, since 0 would divide 0 by 0. For n = 5 the root is 2.24, so there are 3
  // columns and ceil(5 / 3) = 2 rows: 6 offsets for 5 units.
  const float columns = std::ceil(std::sqrt(static_cast<float>(n)));
  const float rows = std::ceil(static_cast<float>(n) / columns);
  // Centres the grid on the origin: 3 columns at 1.15 start at -1.15. With one row the start is 0
  // * -0.5 = -0, and adding sz * 0 in the loop turns it into +0.
  const float x0 = (columns - 1.0f) * -0.5f * sx, z0 = (rows - 1.0f) * -0.5f * sz;
  std::vector<Vector3> out;
  for (int r = 0; r < static_cast<int>(rows); ++r)
    for (int c = 0; c < static_cast<int>(columns); ++c)
      out.push_back({x0 + sx * static_cast<float>(c), 0.0f, z0 + sz * static_cast<float>(r)});
  return out;
}

TEST_F(SquareGroupFormationTest, GridsForUnitBoundsOfOneByOne) {
  GameObject& unit = Unit({1, 1, 1});
  using V = std::vector<Vector3>;
  EXPECT_EQ(formation.MakeFormation(unit, 1), (V{{0, 0, 0}}));
  EXPECT_EQ(formation.MakeFormation(unit, 2), (V{{-0.575f, 0, 0}, {0.575f, 0, 0}}));
  EXPECT_EQ(formation.MakeFormation(unit, 3),
            (V{{-0.575f, 0, -0.575f}, {0.575f, 0, -0.575f}, {-0.575f, 0, 0.575f}, {0.575f, 0, 0.575f}}));
  V five = formation.MakeFormation(unit, 5);
  ASSERT_EQ(five.size(), 6u);
  const float xs[] = {-1.15f, 0, 1.15f};
  // Offsets run along x first and then on to the next row in z, so i % 3 is the column and i < 3
  // the first row.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(five[i].x, xs[i % 3], 1e-6f) << i;
    EXPECT_EQ(five[i].y, 0.0f);
    EXPECT_NEAR(five[i].z, i < 3 ? -0.575f : 0.575f, 1e-6f) << i;
  }
  struct Case {
    int n;
    std::size_t offsets;
  };
  // The grid is full even when the group is not: 7 gives 3 x 3, 10 gives 4 x 3 and 17 gives 5 x 4,
  // columns first.
  for (Case c : {Case{4, 4}, Case{7, 9}, Case{10, 12}, Case{16, 16}, Case{17, 20}}) {
    V got = formation.MakeFormation(unit, c.n);
    EXPECT_EQ(got.size(), c.offsets) << c.n;
    EXPECT_EQ(got, Grid(c.n, 1.0f * 1.15f, 1.0f * 1.15f)) << c.n;
  }
}

TEST_F(SquareGroupFormationTest, SpacingFollowsTheWorldBoundsOfTheCollider) {
  struct Case {
    const char* what;
    Vector3 size, euler, scale;
    float sx, sz;
  };
  // Six units take 3 columns and 2 rows, so both spacings show in the result. A quarter turn about
  // y swaps the 1 and 2 of the footprint, and the height of 5 plays no part.
  const Case cases[] = {
      {"twice as deep as wide", {1, 5, 2}, {0, 0, 0}, {1, 1, 1}, 1.15f, 2.3f},
      {"turned a quarter", {1, 5, 2}, {0, 90, 0}, {1, 1, 1}, 2.3f, 1.15f},
      {"scaled", {1, 1, 1}, {0, 0, 0}, {2, 1, 3}, 2.3f, 3.45f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& unit = Unit(c.size);
    unit.transform().SetEulerAngles(c.euler);
    unit.transform().localScale = c.scale;
    std::vector<Vector3> got = formation.MakeFormation(unit, 6);
    std::vector<Vector3> want = Grid(6, c.sx, c.sz);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-5f);
      EXPECT_NEAR(got[i].z, want[i].z, 1e-5f);
    }
  }
  // Any collider will do: a sphere of radius 1 spaces 2.3 apart.
  auto& ball = world().CreateGameObject("ball");
  ball.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 1; });
  EXPECT_EQ(formation.MakeFormation(ball, 2), (std::vector<Vector3>{{-1.15f, 0, 0}, {1.15f, 0, 0}}));
}

// The filling form reuses the caller's list: whatever it held before, longer or
// shorter, the result is the documented grid bit for bit (a single row has z +0,
// never -0).
TEST_F(SquareGroupFormationTest, AWarmListOfAnyLengthIsReplacedByTheGridBitForBit) {
  GameObject& unit = Unit({2, 1, 0.5f});
  std::vector<Vector3> warm;
  // The list's length goes 9, 9, 4, 12, 1, 2, 9, 0, 4, so it meets a repeat, shrinking, growing
  // and emptying.
  for (int n : {9, 9, 4, 12, 1, 2, 7, 0, 3}) {
    SCOPED_TRACE(n);
    formation.MakeFormation(unit, n, warm);
    const std::vector<Vector3> want = n > 0 ? Grid(n, 2 * 1.15f, 0.5f * 1.15f) : std::vector<Vector3>{};
    ASSERT_EQ(warm.size(), want.size());
    // A bitwise check tells -0 from +0, which a float == treats as equal.
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(SameBits(warm[i], want[i])) << i;
  }
}

// A part of no interest to formations.
class Badge : public Behaviour<Badge> {};

// The formation remembers the last collider it measured and the last grid it laid
// out: a change to any input since gives the grid of the new spacing, bit for bit,
// and a list the caller wrote to in between gets the grid again.
TEST_F(SquareGroupFormationTest, WhatItRemembersServesOnlyTheSameInputs) {
  GameObject& a = Unit({1, 1, 1});
  GameObject& b = Unit({2, 1, 3});
  GameObject& first = world().CreateGameObject("first collider wins");
  first.AddComponent<Badge>();
  first.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 2; });
  first.AddComponent<BoxCollider>();
  BoxCollider& box = *a.GetComponent<BoxCollider>();
  struct Step {
    const char* what;
    std::function<GameObject&()> change;
  };
  // The steps run in this order and their changes to a add up: the resized box is also turned and
  // scaled. Where a lambda makes a change, the comma operator runs it first and then yields the
  // unit.
  const Step steps[] = {
      {"a", [&]() -> GameObject& { return a; }},
      {"a again", [&]() -> GameObject& { return a; }},
      {"another unit", [&]() -> GameObject& { return b; }},
      {"moved", [&]() -> GameObject& { return a.transform().SetPosition({-3, 1, 2.5f}), a; }},
      {"turned", [&]() -> GameObject& { return a.transform().SetEulerAngles({0, 30, 0}), a; }},
      {"scaled", [&]() -> GameObject& { return a.transform().localScale = {1.5f, 1, 0.5f}, a; }},
      {"resized", [&]() -> GameObject& { return box.size = {4, 1, 1}, a; }},
      {"centre moved", [&]() -> GameObject& { return box.center = {0.25f, 0, 0}, a; }},
      {"caller wrote to the list", [&]() -> GameObject& { return a; }},
      {"a part before the colliders", [&]() -> GameObject& { return first; }},
      {"a once more", [&]() -> GameObject& { return a; }},
  };
  std::vector<Vector3> list;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    GameObject& unit = step.change();
    // Overwrites the last result, so a call that skipped the writing because its inputs were
    // unchanged would leave 7s behind.
    for (Vector3& v : list) v = {7, 7, 7};
    formation.MakeFormation(unit, 7, list);
    const Vector3 size = unit.GetComponent<Collider>()->bounds().size;
    const std::vector<Vector3> want = Grid(7, size.x * 1.15f, size.z * 1.15f);
    ASSERT_EQ(list.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(SameBits(list[i], want[i])) << i;
  }
  // The sphere was added before the box, so it sets the spacing in that step: diameter 4 times
  // 1.15 is 4.6.
  EXPECT_EQ(first.GetComponent<Collider>(), first.GetComponent<SphereCollider>());
}

TEST_F(SquareGroupFormationTest, UnitsWithoutAColliderStandOneUnitApartWithOneWarningPerTemplate) {
  auto& a1 = world().CreateGameObject("Ghost(Clone)");
  auto& a2 = world().CreateGameObject("Ghost(Clone)");
  auto& b = world().CreateGameObject("Wisp(Clone)");
  // No 1.15 margin applies here: four units stand at -0.5 and 0.5 on both axes.
  EXPECT_EQ(formation.MakeFormation(a1, 4), Grid(4, 1, 1));
  EXPECT_EQ(formation.MakeFormation(a2, 2), Grid(2, 1, 1));
  formation.MakeFormation(b, 1);
  // Three calls but two warnings: a1 and a2 share a name, and b has its own.
  EXPECT_EQ(log().CountLevel(LogLevel::Warning), 2u);
  EXPECT_TRUE(log().Contains(LogLevel::Warning,
                             "SquareGroupFormation: 'Ghost(Clone)' has no collider; its group is spaced 1 unit apart"));
}

TEST_F(SquareGroupFormationTest, NoOffsetsForAnEmptyGroup) {
  // The unit has a collider, so the empty result comes from the count alone.
  GameObject& unit = Unit({1, 1, 1});
  EXPECT_TRUE(formation.MakeFormation(unit, 0).empty());
  EXPECT_TRUE(formation.MakeFormation(unit, -3).empty());
}

}  // namespace

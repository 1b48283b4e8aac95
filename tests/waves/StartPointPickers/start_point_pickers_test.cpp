// Start-point pickers: the exact cycling sequences, independent random draws
// and the guaranteed cycles.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "../PickerTestSupport.h"
#include "support/WorldFixture.h"
#include "waves/StartPointPickers/InOrderStartPoint.h"
#include "waves/StartPointPickers/RandomGuaranteedStartPoint.h"
#include "waves/StartPointPickers/RandomStartPoint.h"
#include "waves/StartPointPickers/ReverseOrderStartPoint.h"

using namespace Skirmora::StartPoints::StartPointPickers;
using robo::test::Calls;
using V = std::vector<int>;

namespace {

// Checks the index sequences that the pickers hand out for a given list size. The random ones are
// compared with a twin generator seeded with 1, so those tests need the world's source to start
// from the same seed and nothing else to draw from it.
class StartPointPickersTest : public robo::test::WorldFixture {
 protected:
  template <class P>
  P& Make() {
    return world().CreateGameObject("site").AddComponent<P>();
  }
};

TEST_F(StartPointPickersTest, OrderedPickersCycleForever) {
  auto& inOrder = Make<InOrderStartPoint>();
  auto& reverse = Make<ReverseOrderStartPoint>();
  // Seven calls on three entries pass the end of the list twice, so the wrap is checked in both
  // directions.
  EXPECT_EQ(Calls(inOrder, 3, 7), (V{0, 1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(Calls(reverse, 3, 7), (V{2, 1, 0, 2, 1, 0, 2}));
  EXPECT_EQ(Calls(inOrder, 1, 3), (V{0, 0, 0}));
  EXPECT_EQ(Calls(reverse, 1, 3), (V{0, 0, 0}));
  // Restart in the middle of a cycle.
  inOrder.SetListSize(4);
  // Uses up index 0 of the four. Without a restart on the new size, the next call would give 1
  // instead of 0.
  inOrder.GetIndex();
  EXPECT_EQ(Calls(inOrder, 2, 3), (V{0, 1, 0}));
}

TEST_F(StartPointPickersTest, EveryPickerGivesZeroForOneEntry) {
  auto& a = Make<InOrderStartPoint>();
  auto& b = Make<ReverseOrderStartPoint>();
  auto& c = Make<RandomStartPoint>();
  auto& d = Make<RandomGuaranteedStartPoint>();
  const V zeros(10, 0);
  EXPECT_EQ(Calls(a, 1, 10), zeros);
  EXPECT_EQ(Calls(b, 1, 10), zeros);
  EXPECT_EQ(Calls(c, 1, 10), zeros);
  EXPECT_EQ(Calls(d, 1, 10), zeros);
}

TEST_F(StartPointPickersTest, RandomPickerDrawsIndependentlyAndUniformly) {
  platform::Random twin(1);
  auto& picker = Make<RandomStartPoint>();
  V got = Calls(picker, 4, 4000);
  std::array<int, 4> counts{};
  for (int i : got) {
    EXPECT_EQ(i, twin.Range(0, 4));
    ++counts[static_cast<std::size_t>(i)];
  }
  // With 4000 draws the standard deviation of a count is about 27, so 120 leaves over four of
  // them.
  for (int n : counts) EXPECT_NEAR(n, 1000, 120);
}

TEST_F(StartPointPickersTest, GuaranteedPickerGivesEachIndexOncePerCycle) {
  platform::Random twin(1);
  auto& picker = Make<RandomGuaranteedStartPoint>();
  V got = Calls(picker, 3, 30);
  // The replay also moves the twin forward by the picker's draws, which keeps the two in step for
  // the later comparisons.
  EXPECT_EQ(got, robo::test::ReplayGuaranteed(twin, 3, 30, true));
  for (std::size_t cycle = 0; cycle < 10; ++cycle) {
    // Cycle 2, for example, is got[6] to got[8]. Sorting drops the order, so only the contents are
    // compared.
    V part(got.begin() + static_cast<std::ptrdiff_t>(cycle * 3), got.begin() + static_cast<std::ptrdiff_t>(cycle * 3 + 3));
    std::sort(part.begin(), part.end());
    EXPECT_EQ(part, (V{0, 1, 2})) << "cycle " << cycle;
  }
  // Not the same order every cycle.
  EXPECT_FALSE(std::equal(got.begin(), got.begin() + 3, got.begin() + 3) &&
               std::equal(got.begin(), got.begin() + 3, got.begin() + 6) &&
               std::equal(got.begin(), got.begin() + 3, got.begin() + 9));
  // A new list size starts a fresh cycle even in the middle of one.
  EXPECT_EQ(Calls(picker, 5, 1), robo::test::ReplayGuaranteed(twin, 5, 1, true));
  V fresh = Calls(picker, 2, 4);
  EXPECT_EQ(fresh, robo::test::ReplayGuaranteed(twin, 2, 4, true));
  // Neighbours must differ only inside a cycle; fresh[1] and fresh[2] belong to different cycles
  // and may be equal.
  EXPECT_NE(fresh[0], fresh[1]);
}

TEST_F(StartPointPickersTest, GuaranteedPickerWithoutEntriesGivesMinusOne) {
  auto& picker = Make<RandomGuaranteedStartPoint>();
  // A zero or negative size has no index to give, so -1 stands for "no entry".
  EXPECT_EQ(Calls(picker, 0, 3), (V{-1, -1, -1}));
  EXPECT_EQ(Calls(picker, -3, 2), (V{-1, -1}));
}

}  // namespace

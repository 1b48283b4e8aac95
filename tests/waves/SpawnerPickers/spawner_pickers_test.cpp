// Spawner pickers: the exact sequences, exhaustion with -1, restart by
// SetListSize, and the guaranteed random order.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "../PickerTestSupport.h"
#include "support/WorldFixture.h"
#include "waves/SpawnerPickers/InOrderSpawner.h"
#include "waves/SpawnerPickers/RandomGuaranteedSpawner.h"
#include "waves/SpawnerPickers/ReverseOrderSpawner.h"

using namespace Skirmora::Spawners::SpawnerPickers;
using robo::test::Calls;
using V = std::vector<int>;

namespace {

// Calls the pickers in sequence and checks the indices they return, up to and past the -1 that
// marks the end. Calls sets a list size, which restarts the picker, and then draws a given number
// of times. Ordered pickers are held to written sequences; the random one is held to a replay on a
// second generator that must stay in step with the world's.
class SpawnerPickersTest : public robo::test::WorldFixture {
 protected:
  template <class P>
  P& Make() {
    return world().CreateGameObject("site").AddComponent<P>();
  }
};

TEST_F(SpawnerPickersTest, OrderedPickersGiveTheirSequenceThenMinusOne) {
  struct Case {
    bool reverse;
    int size;
    V expected;
  };
  const Case cases[] = {
      {false, 3, {0, 1, 2, -1, -1}}, {true, 3, {2, 1, 0, -1, -1}}, {false, 1, {0, -1, -1}},
      {true, 1, {0, -1, -1}},        {false, 0, {-1, -1}},         {true, 0, {-1, -1}},
      {false, -2, {-1, -1}},         {true, -2, {-1, -1}},
  };
  auto& inOrder = Make<InOrderSpawner>();
  auto& reverse = Make<ReverseOrderSpawner>();
  // Two pickers serve all the cases, so from their second case on they also start over from an
  // exhausted state.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reverse ? "reverse " : "in order ") + std::to_string(c.size));
    V got = c.reverse ? Calls(reverse, c.size, static_cast<int>(c.expected.size()))
                      : Calls(inOrder, c.size, static_cast<int>(c.expected.size()));
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(SpawnerPickersTest, SetListSizeRestartsAnExhaustedPicker) {
  auto& inOrder = Make<InOrderSpawner>();
  EXPECT_EQ(Calls(inOrder, 3, 4), (V{0, 1, 2, -1}));
  // The same size again must restart too, not pass for no change.
  EXPECT_EQ(Calls(inOrder, 3, 4), (V{0, 1, 2, -1}));
  auto& reverse = Make<ReverseOrderSpawner>();
  EXPECT_EQ(Calls(reverse, 2, 3), (V{1, 0, -1}));
  EXPECT_EQ(Calls(reverse, 4, 5), (V{3, 2, 1, 0, -1}));
}

TEST_F(SpawnerPickersTest, GuaranteedPickerDrawsEveryIndexOnceByRejectionThenMinusOne) {
  // Lives outside the loop like the picker, so one draw too many or too few at an early size would
  // shift the sequences that follow.
  platform::Random twin(1);  // the fixture's world is seeded with 1
  auto& picker = Make<RandomGuaranteedSpawner>();
  for (int size : {5, 1, 0, 3, 8}) {
    SCOPED_TRACE(size);
    V got = Calls(picker, size, size + 2);
    EXPECT_EQ(got, robo::test::ReplayGuaranteed(twin, size, size + 2, false));
    V sorted(got.begin(), got.begin() + size);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < size; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(got[static_cast<std::size_t>(size)], -1);
    EXPECT_EQ(got[static_cast<std::size_t>(size) + 1], -1);
  }
  EXPECT_EQ(Calls(picker, -1, 2), (V{-1, -1}));
}

TEST_F(SpawnerPickersTest, GuaranteedOrderIsUniform) {
  auto& picker = Make<RandomGuaranteedSpawner>();
  std::map<V, int> orders;
  const int cycles = 6000;
  for (int i = 0; i < cycles; ++i) ++orders[Calls(picker, 3, 3)];
  ASSERT_EQ(orders.size(), 6u);
  // 6000 runs over 3! = 6 orders expect 1000 each; the standard deviation is about 29, so 150
  // allows roughly five of them.
  for (const auto& [order, count] : orders) EXPECT_NEAR(count, cycles / 6, 150) << order[0] << order[1] << order[2];
}

}  // namespace

// A steady frame allocates nothing: component updates, sequences resuming on
// reused waits on both clocks, and frame waits.

#include <gtest/gtest.h>

#include "support/CountingAllocator.h"
#include "support/WorldFixture.h"

using namespace platform;
using robo::test::AllocationCount;
using robo::test::SteadyBeat;

namespace {

class AllocationTest : public robo::test::WorldFixture {};

TEST_F(AllocationTest, SteadyFrameAllocatesNothing) {
  for (int i = 0; i < 200; ++i) world().CreateGameObject("b").AddComponent<SteadyBeat>();
  StepFrames(100, 1.0f / 60.0f);
  std::uint64_t before = AllocationCount();
  StepFrames(300, 1.0f / 60.0f);
  EXPECT_EQ(AllocationCount() - before, 0u);
  // The check would be worthless if the beats stopped.
  EXPECT_GT(world().FindObjectOfType<SteadyBeat>()->beats, 300);
}

}  // namespace

/*
 * Checks that a world can be built and stepped: one recording component must have logged exactly
 * four calls.
 */
#include "support/WorldFixture.h"
#include "support/Recorder.h"

using namespace platform;
using robo::test::Recorder;

class Smoke : public robo::test::WorldFixture {};

TEST_F(Smoke, Builds) {
  std::vector<std::string> calls;
  auto& go = world().CreateGameObject("a");
  go.AddComponent<Recorder>([&](Recorder& r) { r.out = &calls; });
  Step();
  EXPECT_EQ(calls.size(), 4u);
}

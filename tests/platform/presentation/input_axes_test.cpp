/*
 * Checks that an axis adds its fed value to its held keys, limits the result to -1 to 1, and
 * changes only with the next step.
 */
#include "platform/presentation/Input.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class InputAxes : public robo::test::WorldFixture {
 protected:
  Input& input() { return Input::Of(world()); }
};

TEST_F(InputAxes, FedValuesHoldFromTheNextFrameAndKeysAddUpClamped) {
  EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 0.0f);
  input().SetAxis("Horizontal", 0.5f);
  EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 0.0f);
  Step();
  EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 0.5f);
  Step();
  EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 0.5f);
  input().PressKey(KeyCode::RightArrow);
  Step();
  // 0.5 fed plus 1 from the key is 1.5, limited to 1.
  EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1.0f);
  input().PressKey(KeyCode::A);
  Step();
  // A pulls the other way: 0.5 + 1 - 1 = 0.5. The limit applies to the sum, as the earlier 1 less
  // 1 would give 0.
  EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 0.5f);
  input().SetAxis("Vertical", -3.0f);
  input().PressKey(KeyCode::Q);
  input().SetAxis("Custom", 0.25f);
  Step();
  EXPECT_FLOAT_EQ(input().GetAxis("Vertical"), -1.0f);
  EXPECT_FLOAT_EQ(input().GetAxis("Altitude"), -1.0f);
  EXPECT_FLOAT_EQ(input().GetAxis("Custom"), 0.25f);
  input().ReleaseAll();
  Step();
  EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(input().GetAxis("Custom"), 0.0f);
}

}  // namespace

/*
 * Checks that writes made while a batch object lives are readable at once but saved together, in
 * one save, when it leaves scope.
 */
#include <gtest/gtest.h>

#include "progress/PlayerData.h"
#include "support/WorldFixture.h"

namespace {

class PlayerDataBatchTest : public robo::test::WorldFixture {};

TEST_F(PlayerDataBatchTest, APurchaseInABatchIsOneSave) {
  {
    auto purchase = PlayerData::Batch();
    PlayerData::Coins(PlayerData::Coins() - 300);
    PlayerData::UnlockCar(2);
    EXPECT_EQ(prefs().saves(), 0);
    // The default balance of 500 less 300.
    EXPECT_EQ(PlayerData::Coins(), 200) << "reads inside the batch see its writes";
    EXPECT_FALSE(PlayerData::IsCarLocked(2));
  }
  EXPECT_EQ(prefs().saves(), 1);
  EXPECT_EQ(prefs().unsavedWrites(), 0);

  PlayerData::UnlockBat(1);
  EXPECT_EQ(prefs().saves(), 2) << "a write outside a batch still saves at once";
}

}  // namespace

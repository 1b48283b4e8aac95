/*
 * Checks which coins or unlocks each day of the daily reward grants, and that the pop-up shows the
 * matching prize entry. Build puts the rewards panel and the grant component on the same object,
 * with the pop-up as a child that starts hidden. Tests either grant a day directly or claim on the
 * panel with the grant as its target, then compare the stored preferences and the pop-up. The
 * amount granted comes from the day, while the text and image come from the panel's list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/DailyRewardGrant.h"
#include "platform/kit/DailyRewardsPanel.h"
#include "platform/presentation/UI.h"
#include "progress/PlayerData.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class DailyRewardGrantTest : public robo::test::WorldFixture {
 protected:
  DailyRewardGrantTest() { Build(); }

  void Build() {
    auto& panelObject = world().CreateGameObject("DailyRewards");
    auto& popUp = world().CreateGameObject("RewardPopUp", &panelObject.transform());
    image = &world().CreateGameObject("RewardImage", &popUp.transform()).AddComponent<Image>();
    text = &world().CreateGameObject("RewardText", &popUp.transform()).AddComponent<Text>();
    popUp.SetActive(false);
    this->popUp = &popUp;
    panel = &panelObject.AddComponent<DailyRewardsPanel>([&](DailyRewardsPanel& p) {
      // Entry N - 1 belongs to day N. An amount of 0 is left out of the text: day 4 reads "You got
      // Bat!", while day 5, with 1, reads "You got 1 Car!".
      p.prizes = {{500, "Coins", "coins_small"}, {1000, "Coins", "coins_medium"}, {2000, "Coins", "coins_big"},
                  {0, "Bat", "bat_1"},         {1, "Car", "car_1"},            {0, "Robot", "robot_1"},
                  {0, "Robot", "robot_2"}};
      p.rewardPopUp = popUp;
      p.rewardImage = *image;
      p.rewardText = *text;
    });
    grant = &panelObject.AddComponent<DailyRewardGrant>();
  }

  DailyRewardsPanel* panel = nullptr;
  DailyRewardGrant* grant = nullptr;
  GameObject* popUp = nullptr;
  Image* image = nullptr;
  Text* text = nullptr;
};

TEST_F(DailyRewardGrantTest, EachDayGrantsItsPrizeAndShowsThePanelsEntry) {
  struct Case {
    int day;
    int coinsAdded;
    const char* unlockedKey;  // the one marker written, or null
    const char* shownText;
    const char* shownImage;
  };
  const std::vector<Case> cases = {
      {1, 500, nullptr, "You got 500 Coins!", "coins_small"},
      {2, 1000, nullptr, "You got 1000 Coins!", "coins_medium"},
      {3, 2000, nullptr, "You got 2000 Coins!", "coins_big"},
      {4, 0, "Bat 1", "You got Bat!", "bat_1"},
      {5, 0, "Car 1", "You got 1 Car!", "car_1"},
      {6, 0, "Robot 1", "You got Robot!", "robot_1"},
      {7, 0, "Robot 2", "You got Robot!", "robot_2"},
      {0, 0, nullptr, nullptr, nullptr},
      {8, 0, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    // A fresh world per case keeps coins, unlocks and the open pop-up of one day out of the next.
    Reset();
    Build();
    prefs().SetInt("Coins", 300);
    prefs().Save();
    const auto before = prefs().values();
    ASSERT_TRUE(grant->CallHandler("GrantDailyPrize", HandlerArg{c.day}));

    EXPECT_EQ(PlayerData::Coins(), 300 + c.coinsAdded);
    // The whole store is compared, so a stray write fails too. On day 1 only "Coins" may change,
    // from 300 to 800; on days 0 and 8 nothing may.
    auto expected = before;
    if (c.coinsAdded) expected["Coins"] = 300 + c.coinsAdded;
    if (c.unlockedKey) expected[c.unlockedKey] = 1;
    EXPECT_EQ(prefs().values(), expected) << "nothing else is written";
    EXPECT_EQ(prefs().unsavedWrites(), 0);

    EXPECT_EQ(popUp->activeSelf(), c.shownText != nullptr);
    EXPECT_EQ(text->text, c.shownText ? c.shownText : "");
    EXPECT_EQ(image->sprite, c.shownImage ? c.shownImage : "");
  }
}

TEST_F(DailyRewardGrantTest, AClaimOnThePanelGrantsThroughTheGameAndSavesOnce) {
  panel->grantTarget = *grant;
  const int saves = prefs().saves();
  panel->Claim();
  // A new player starts with 500 coins, and day 1 adds 500.
  EXPECT_EQ(PlayerData::Coins(), 1000);
  EXPECT_TRUE(popUp->activeSelf());
  EXPECT_EQ(text->text, "You got 500 Coins!");
  EXPECT_EQ(prefs().saves(), saves + 1) << "the claim record and the coins in one save";
  EXPECT_EQ(prefs().unsavedWrites(), 0);
  panel->Claim();
  EXPECT_EQ(PlayerData::Coins(), 1000) << "one claim per day";
}

TEST_F(DailyRewardGrantTest, DaySevenUnlocksRobotTwoWhileRobotOneStaysLocked) {
  grant->GrantDailyPrize(7);
  EXPECT_FALSE(PlayerData::IsRobotLocked(2));
  EXPECT_TRUE(PlayerData::IsRobotLocked(1));
}

TEST_F(DailyRewardGrantTest, TheGrantDoesNotDependOnWhatThePanelShows) {
  // Day 1 still pays its 500 coins although the entry shows a diamond, taking 500 to 1000. Day 3
  // then adds 2000 with the list empty.
  panel->prizes = {{1, "Diamond", "diamond"}};
  grant->GrantDailyPrize(1);
  EXPECT_EQ(text->text, "You got 1 Diamond!");
  EXPECT_EQ(PlayerData::Coins(), 1000);

  panel->prizes.clear();
  grant->GrantDailyPrize(3);
  EXPECT_EQ(PlayerData::Coins(), 3000) << "a day without a prize entry still grants, without a display";
}

TEST_F(DailyRewardGrantTest, CoinsStopAtTheLargestBalanceInsteadOfWrapping) {
  // Adding the 2000 coins of day 3 would give 2,147,485,000, which is above the largest 32-bit
  // int, so the balance stops at 2,147,483,647.
  prefs().SetInt("Coins", 2'147'483'000);
  grant->GrantDailyPrize(3);
  EXPECT_EQ(PlayerData::Coins(), 2'147'483'647);
}

}  // namespace

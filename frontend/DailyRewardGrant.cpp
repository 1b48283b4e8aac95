/*
 * Announces the prize for a claimed day and then pays it. The two steps are independent: the
 * pop-up reads the panel's prize list, while the payment is fixed in the switch, so changing a
 * prize means editing both. No claim is recorded here, so a repeated call for a coin day adds the
 * coins again.
 */
#include "frontend/DailyRewardGrant.h"

#include "frontend/PanelSupport.h"
#include "platform/core/GameObject.h"
#include "progress/PlayerData.h"

std::string DailyRewardGrant::RewardText(const platform::DailyPrize& prize) {
  // An amount below 1 means a prize without a count: the unit "Bat" gives "You got Bat!", while
  // 500 and "Coins" give "You got 500 Coins!".
  if (prize.amount < 1) return "You got " + prize.unit + "!";
  return "You got " + std::to_string(prize.amount) + " " + prize.unit + "!";
}

void DailyRewardGrant::GrantDailyPrize(int day) {
  platform::DailyRewardsPanel* rewards = rewardsPanel ? rewardsPanel.get() : GetComponent<platform::DailyRewardsPanel>();
  if (rewards)
    if (const platform::DailyPrize* prize = rewards->Prize(day)) rewards->ShowRewardPopUp(RewardText(*prize), prize->image);

  switch (day) {
    // The setter takes the new total, not an increment, so the current balance is read and added
    // to first.
    case 1: PlayerData::Coins(panel::AddCoins(PlayerData::Coins(), 500)); break;
    case 2: PlayerData::Coins(panel::AddCoins(PlayerData::Coins(), 1000)); break;
    case 3: PlayerData::Coins(panel::AddCoins(PlayerData::Coins(), 2000)); break;
    case 4: PlayerData::UnlockBat(1); break;
    case 5: PlayerData::UnlockCar(1); break;
    case 6: PlayerData::UnlockRobot(1); break;
    case 7: PlayerData::UnlockRobot(2); break;
    default: break;
  }
}

const platform::HandlerTable* DailyRewardGrant::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(DailyRewardGrant, GrantDailyPrize)}};
  return &table;
}

const platform::FieldTable* DailyRewardGrant::Fields() const {
  static const platform::FieldTable table{{
      PLATFORM_FIELD(DailyRewardGrant, rewardsPanel),
  }};
  return &table;
}

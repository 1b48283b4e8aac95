#pragma once
// The game's daily grant, called by the daily-rewards panel
// (platform/kit/DailyRewardsPanel.h) with the number of the day being claimed,
// once the panel has decided that the claim is allowed.
//
// GrantDailyPrize(day):
// 1. Reward display: when the panel's prize list has an entry for the day, the
//    panel's reward pop-up opens with the prize's picture and the text
//    "You got <amount> <unit>!", or "You got <unit>!" for an amount below 1.
// 2. The grant, by day, whatever the panel shows: 1: 500 coins, 2: 1000 coins,
//    3: 2000 coins, 4: bat 1, 5: car 1, 6: robot 1, 7: robot 2 (each one coin
//    write or one unlock through PlayerData); any other day grants nothing.
//
// `rewardsPanel` is scene data; when empty, the panel on this component's own
// object is used (if there is one).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/kit/DailyRewardsPanel.h"

class DailyRewardGrant : public platform::Behaviour<DailyRewardGrant>, public platform::Inspectable {
 public:
  platform::Ref<platform::DailyRewardsPanel> rewardsPanel;

  void GrantDailyPrize(int day);

  // The pop-up text for a prize.
  static std::string RewardText(const platform::DailyPrize& prize);

  const platform::HandlerTable* Handlers() const override;
  const platform::FieldTable* Fields() const override;
};

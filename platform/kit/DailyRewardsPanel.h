#pragma once
// The daily-rewards panel: a ready-made component that keeps the daily timer and
// the prize list, decides when a day's prize may be claimed and which day it is,
// and hands the claim to the game's grant handler.
//
// Rules, by the calendar clock (platform/services/Calendar.h):
// - One claim per calendar day. The first claim ever is day 1; a claim on the
//   calendar day right after the previous claim is the next day of the cycle
//   (1, 2, ... 7, then 1 again); a claim after one or more days without a claim is
//   day 1 again.
// - A clock that reads a date before the last claim allows no claim until it
//   reaches the day after that claim again, so moving the clock back never grants
//   a day twice.
//
// State lives in the preferences store under `keyPrefix` + "LastClaimDay" (days
// since 1970-01-01 of the last claim) and `keyPrefix` + "Streak" (the cycle day
// last claimed, 1..7); nothing else is written. A stored streak outside 1..7
// (a damaged store) starts the cycle again at day 1.
//
// Claim (the claim button): when a claim is allowed, records it and saves, then
// calls `grantHandler` on `grantTarget` with the day number (an int), through the
// named handlers (Handlers.h). The record and the grant's own writes are saved
// together in one preferences batch (one save), so a crash leaves both or neither.
// When no claim is allowed it does nothing. Without a target that lists the
// handler it logs a warning and records nothing, so the day stays claimable.
//
// Display, refreshed when enabled and every frame while active (the clock may be
// moved at any moment): `claimButton` is interactable exactly while a claim is
// allowed; `timerText` reads "Claim now!" then, else the time left until the next
// claim as "HH:MM:SS" (hours may exceed 24 after the clock went back);
// `dayLabels[i]` shows prize i+1 as "<amount> <unit>" (the unit alone for an
// amount below 1); `claimedMarks[i]` is active for the days of the current cycle
// already claimed (none once the cycle has been broken by a missed day).
// ShowRewardPopUp activates `rewardPopUp` with the given text and picture;
// CloseRewardPopUp deactivates it; ClosePanel deactivates the panel's own object.
// Every reference is optional.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"

namespace platform {

// One entry of the prize list, shown for one day (content).
struct DailyPrize {
  int amount = 0;
  std::string unit;
  std::string image;  // picture shown in the reward pop-up
};

class DailyRewardsPanel : public Behaviour<DailyRewardsPanel>, public Inspectable {
 public:
  static constexpr int kCycleDays = 7;

  // Entry i is the prize of day i + 1.
  std::vector<DailyPrize> prizes;

  Ref<Component> grantTarget;
  std::string grantHandler = "GrantDailyPrize";
  std::string keyPrefix = "DailyReward";

  Ref<Button> claimButton;
  Ref<Text> timerText;
  std::vector<Ref<Text>> dayLabels;
  std::vector<Ref<GameObject>> claimedMarks;
  Ref<GameObject> rewardPopUp;
  Ref<Image> rewardImage;
  Ref<Text> rewardText;

  // Whether a claim is allowed now.
  bool CanClaim() const;
  // The day (1..7) a claim made now would grant.
  int DayToClaim() const;
  // Seconds until the next claim is allowed (0 while one is).
  std::int64_t SecondsUntilNextClaim() const;
  // Prize of `day` (1-based), or null when the list has none.
  const DailyPrize* Prize(int day) const;
  // "<amount> <unit>", or the unit alone for an amount below 1.
  static std::string PrizeLabel(const DailyPrize& prize);

  void Claim();
  void ShowRewardPopUp(const std::string& text, const std::string& image);
  void CloseRewardPopUp();
  void ClosePanel();
  void Refresh();

  const HandlerTable* Handlers() const override;
  // Also "canClaim" (CanClaim) and "dayToClaim" (DayToClaim).
  const FieldTable* Fields() const override;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  // The state keys, made again only when `keyPrefix` changes (a steady frame allocates nothing).
  const std::string& LastClaimKey() const;
  const std::string& StreakKey() const;
  std::int64_t Today() const;
  bool HasClaimed() const;
  std::int64_t LastClaimDay() const;
  int Streak() const;

  std::int64_t shownSeconds_ = -1;
  mutable std::string keysFor_;
  mutable std::string lastClaimKey_;
  mutable std::string streakKey_;
};

}  // namespace platform

/*
 * Runs a seven-day reward cycle whose only lasting state is two preference entries, the last
 * claimed day and the streak. Every question (may the player claim, which day, how long to wait)
 * is answered afresh from those entries and the calendar, so a moved clock shows up on the next
 * frame. Claim writes both entries and calls the grant handler in one batch, then Refresh redraws
 * the button, timer and marks.
 */
#include "platform/kit/DailyRewardsPanel.h"

#include <cstdio>

#include "platform/core/World.h"
#include "platform/services/Calendar.h"
#include "platform/storage/Preferences.h"

namespace platform {

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;

// Hours are not wrapped at 24: 90061 seconds gives 25:01:01.
std::string Clock(std::int64_t seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buffer;
}
}  // namespace

const std::string& DailyRewardsPanel::LastClaimKey() const {
  // The empty test covers the first call with an empty keyPrefix, which would otherwise equal the
  // untouched keysFor_ and leave both keys unbuilt.
  if (lastClaimKey_.empty() || keysFor_ != keyPrefix) {
    keysFor_ = keyPrefix;
    lastClaimKey_ = keyPrefix + "LastClaimDay";
    streakKey_ = keyPrefix + "Streak";
  }
  return lastClaimKey_;
}

const std::string& DailyRewardsPanel::StreakKey() const {
  // Called for its side effect: it rebuilds both keys when the prefix has changed.
  LastClaimKey();
  return streakKey_;
}

std::int64_t DailyRewardsPanel::Today() const { return CalendarService(world()).DayNumber(); }

bool DailyRewardsPanel::HasClaimed() const { return world().prefs().HasKey(LastClaimKey()); }

std::int64_t DailyRewardsPanel::LastClaimDay() const { return world().prefs().GetInt(LastClaimKey(), 0); }

int DailyRewardsPanel::Streak() const {
  int streak = world().prefs().GetInt(StreakKey(), 0);
  // An out-of-range value reads as 0, which DayToClaim turns into day 1 and Refresh into no marks.
  return streak >= 1 && streak <= kCycleDays ? streak : 0;
}

bool DailyRewardsPanel::CanClaim() const { return !HasClaimed() || Today() > LastClaimDay(); }

int DailyRewardsPanel::DayToClaim() const {
  if (!HasClaimed() || Today() != LastClaimDay() + 1) return 1;
  // A streak of 3 gives day 4, and 7 wraps to 7 % 7 + 1 = 1.
  return Streak() % kCycleDays + 1;
}

std::int64_t DailyRewardsPanel::SecondsUntilNextClaim() const {
  if (CanClaim()) return 0;
  const ICalendar& calendar = CalendarService(world());
  // Counts to the start of the day after the last claim. With a last claim on day 100 the target
  // is 101 * 86400, so a clock set back to day 99 yields more than 24 hours.
  return (LastClaimDay() + 1) * kSecondsPerDay - calendar.Now();
}

const DailyPrize* DailyRewardsPanel::Prize(int day) const {
  if (day < 1 || static_cast<std::size_t>(day) > prizes.size()) return nullptr;
  return &prizes[static_cast<std::size_t>(day - 1)];
}

std::string DailyRewardsPanel::PrizeLabel(const DailyPrize& prize) {
  return prize.amount < 1 ? prize.unit : std::to_string(prize.amount) + " " + prize.unit;
}

void DailyRewardsPanel::Claim() {
  if (!CanClaim()) return;
  // Must be read before the writes below, since they change the values it is computed from.
  const int day = DayToClaim();
  Component* target = grantTarget.get();
  const HandlerTable* handlers = target ? target->Handlers() : nullptr;
  // Checked before anything is written, so a missing handler cannot use up the day.
  if (!handlers || !handlers->Find(grantHandler)) {
    world().log().Warning("DailyRewardsPanel " + name() + ": no grant handler " + grantHandler + " to call for day " +
                          std::to_string(day) + "; the claim is not recorded");
    return;
  }
  IPreferences& prefs = world().prefs();
  {
    // The inner scope ends the batch before Refresh, and the handler runs inside it so that its
    // own preference writes join the same save.
    PreferencesBatch claim(prefs);
    prefs.SetInt(LastClaimKey(), static_cast<std::int32_t>(Today()));
    prefs.SetInt(StreakKey(), day);
    prefs.Save();
    target->CallHandler(grantHandler, HandlerArg{day});
  }
  Refresh();
}

void DailyRewardsPanel::ShowRewardPopUp(const std::string& text, const std::string& image) {
  if (rewardImage) rewardImage->sprite = image;
  if (rewardText) rewardText->text = text;
  if (rewardPopUp) rewardPopUp->SetActive(true);
}

void DailyRewardsPanel::CloseRewardPopUp() {
  if (rewardPopUp) rewardPopUp->SetActive(false);
}

void DailyRewardsPanel::ClosePanel() { gameObject().SetActive(false); }

void DailyRewardsPanel::OnEnable() {
  // Forces the first Refresh to write the timer text even if the countdown equals the one shown
  // before disabling.
  shownSeconds_ = -1;
  for (std::size_t i = 0; i < dayLabels.size(); ++i)
    if (dayLabels[i] && i < prizes.size()) dayLabels[i]->text = PrizeLabel(prizes[i]);
  Refresh();
}

void DailyRewardsPanel::Update() { Refresh(); }

void DailyRewardsPanel::Refresh() {
  const bool claimable = CanClaim();
  if (claimButton) claimButton->interactable = claimable;

  const std::int64_t left = SecondsUntilNextClaim();
  // The text is rebuilt only when the second changes; while a claim is open the value stays 0.
  if (left != shownSeconds_) {
    shownSeconds_ = left;
    if (timerText) timerText->text = claimable ? "Claim now!" : Clock(left);
  }

  // Marks stay for the streak until a day is missed. On the day after a claim of day 7 they are
  // cleared too, because the next claim starts a new cycle.
  int claimed = 0;
  if (HasClaimed()) {
    const std::int64_t today = Today();
    const std::int64_t last = LastClaimDay();
    const int streak = Streak();
    if (today <= last)
      claimed = streak;
    else if (today == last + 1 && streak < kCycleDays)
      claimed = streak;
  }
  for (std::size_t i = 0; i < claimedMarks.size(); ++i)
    if (claimedMarks[i]) claimedMarks[i]->SetActive(static_cast<int>(i) < claimed);
}

const HandlerTable* DailyRewardsPanel::Handlers() const {
  static const HandlerTable table{{
      PLATFORM_HANDLER(DailyRewardsPanel, Claim),
      PLATFORM_HANDLER(DailyRewardsPanel, CloseRewardPopUp),
      PLATFORM_HANDLER(DailyRewardsPanel, ClosePanel),
  }};
  return &table;
}

const FieldTable* DailyRewardsPanel::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(DailyRewardsPanel, claimButton),
      PLATFORM_FIELD(DailyRewardsPanel, timerText),
      PLATFORM_FIELD(DailyRewardsPanel, dayLabels),
      PLATFORM_FIELD(DailyRewardsPanel, claimedMarks),
      PLATFORM_FIELD(DailyRewardsPanel, rewardPopUp),
      PLATFORM_FIELD(DailyRewardsPanel, rewardImage),
      PLATFORM_FIELD(DailyRewardsPanel, rewardText),
      PLATFORM_FIELD_CALL(DailyRewardsPanel, "canClaim", CanClaim),
      PLATFORM_FIELD_CALL(DailyRewardsPanel, "dayToClaim", DayToClaim),
  }};
  return &table;
}

}  // namespace platform

/*
 * Checks which day a tap on the claim button grants as a simulated calendar moves, what is stored
 * with the claim and what the panel shows. Build makes the scene, wires the button and the grant
 * component to the panel and sets the clock; Tap then runs a frame, clicks and compares the list
 * of granted days before and after. The last claimed day and the streak live in the world's prefs,
 * so they outlast a panel only when a test carries them over. After a Reset, Build has to run
 * again before the fixture's pointers are used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/kit/DailyRewardsPanel.h"
#include "platform/presentation/UI.h"
#include "platform/services/Calendar.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Records the days it is asked to grant, and writes one key per grant so that a
// test can see the grant's write saved with the claim.
class RecordingGrant : public Behaviour<RecordingGrant> {
 public:
  std::vector<int> days;
  void GrantDailyPrize(int day) {
    days.push_back(day);
    // Stores how many grants were made, not which day. The Save below is the handler's own, made
    // in the middle of a claim.
    world().prefs().SetInt("Granted", static_cast<std::int32_t>(days.size()));
    world().prefs().Save();
  }
  // The panel reaches GrantDailyPrize by name through this table; it is static so that the
  // returned pointer stays valid.
  const HandlerTable* Handlers() const override {
    static const HandlerTable table{{PLATFORM_HANDLER(RecordingGrant, GrantDailyPrize)}};
    return &table;
  }
};

class DailyRewardsPanelTest : public robo::test::WorldFixture {
 protected:
  DailyRewardsPanelTest() { Build(); }

  void Build() {
    // 10:00 in the morning, given in seconds, which leaves 14 hours until midnight.
    calendar().SetDate({2026, 3, 1}, 10 * 3600);
    auto& grantObject = world().CreateGameObject("Grant");
    grant = &grantObject.AddComponent<RecordingGrant>();
    auto& o = world().CreateGameObject("DailyRewards");
    // Kept inactive until the labels, marks and listener are in place, so the panel does not start
    // half wired.
    o.SetActive(false);
    claim = &world().CreateGameObject("Claim", &o.transform()).AddComponent<Button>();
    timer = &world().CreateGameObject("Timer", &o.transform()).AddComponent<Text>();
    panel = &o.AddComponent<DailyRewardsPanel>([&](DailyRewardsPanel& p) {
      // Seven prizes make a seven-day cycle. An amount of 0 shows the name alone, as in "Bat"
      // against "500 Coins".
      p.prizes = {{500, "Coins", ""}, {1000, "Coins", ""}, {2000, "Coins", ""}, {0, "Bat", ""},
                  {0, "Car", ""},     {0, "Robot", ""},    {0, "Robot", ""}};
      p.grantTarget = *grant;
      p.claimButton = *claim;
      p.timerText = *timer;
      // Labels and marks are added in step, so index i stands for day i + 1 in both lists.
      for (int i = 0; i < 7; ++i) {
        auto& label = world().CreateGameObject("Day" + std::to_string(i + 1), &o.transform());
        p.dayLabels.push_back(label.AddComponent<Text>());
        auto& mark = world().CreateGameObject("Claimed" + std::to_string(i + 1), &label.transform());
        p.claimedMarks.push_back(mark);
      }
    });
    claim->AddListener(*panel, "Claim");
    o.SetActive(true);
  }

  SimulatedCalendar& calendar() { return *SimulatedCalendar::Of(world()); }

  // Taps the claim button; the day granted, or 0 when nothing was granted.
  int Tap() {
    // The size tells whether this tap granted something; the last entry alone would repeat an
    // older day.
    const std::size_t before = grant->days.size();
    // The panel sees a changed date on its next frame, so one runs before the click.
    Step();
    claim->Click();
    return grant->days.size() > before ? grant->days.back() : 0;
  }

  int Marked() {
    int n = 0;
    for (const auto& m : panel->claimedMarks) n += m->activeSelf() ? 1 : 0;
    return n;
  }

  // Set by Build; the objects belong to the world.
  RecordingGrant* grant = nullptr;
  DailyRewardsPanel* panel = nullptr;
  Button* claim = nullptr;
  Text* timer = nullptr;
};

TEST_F(DailyRewardsPanelTest, ClaimsFollowTheCalendar) {
  struct Step {
    // Moves add up within a case, as they are relative to the calendar's current day.
    int moveDays;  // calendar moved by this many days before the tap
    int granted;   // day granted by the tap, 0 for none
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // In the fourth case the claims fall on days 0 and 1; the moves then lead to 0, -5, 0 and 1,
  // none after the last claim, and day 2 grants prize 3. In the last case the calendar goes from 0
  // to -3 and then 3, two days too late, so the cycle restarts.
  const std::vector<Case> cases = {
      {"one claim per day", {{0, 1}, {0, 0}, {1, 2}, {0, 0}, {1, 3}}},
      {"the cycle restarts after day 7", {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 1}, {1, 2}}},
      {"a missed day starts again at day 1", {{0, 1}, {1, 2}, {1, 3}, {2, 1}, {1, 2}}},
      {"a clock moved back grants nothing until the day after the last claim",
       {{0, 1}, {1, 2}, {-1, 0}, {-5, 0}, {5, 0}, {1, 0}, {1, 3}}},
      {"a clock moved back then forward past a gap resets", {{0, 1}, {-3, 0}, {6, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per case keeps one case's streak out of the next.
    Reset();
    Build();
    int i = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(i++);
      calendar().AddDays(s.moveDays);
      EXPECT_EQ(Tap(), s.granted);
    }
  }
}

TEST_F(DailyRewardsPanelTest, TheClaimAndTheGrantAreSavedTogetherInOneSave) {
  const int saves = prefs().saves();
  Tap();
  // The handler saves too, yet the count rises by one: its save and the claim's are joined.
  EXPECT_EQ(prefs().saves(), saves + 1);
  EXPECT_EQ(prefs().unsavedWrites(), 0);
  EXPECT_EQ(prefs().GetInt("Granted", 0), 1);
  EXPECT_EQ(prefs().GetInt("DailyRewardStreak", 0), 1);
  EXPECT_EQ(prefs().GetInt("DailyRewardLastClaimDay", 0), DaysFromCivil({2026, 3, 1}));
}

TEST_F(DailyRewardsPanelTest, StateSurvivesANewPanelOnTheSameStore) {
  Tap();
  calendar().AddDays(1);
  Tap();
  // Held as a copy, so it can be written into the new world's prefs after the Reset.
  auto store = prefs().values();
  Reset();
  for (const auto& [key, value] : store) prefs().SetInt(key, value);
  Build();  // the calendar is back on the first claim's day
  // The claims were on 1 and 2 March. This move reaches 2 March, already claimed; the next reaches
  // 3 March and continues with day 3.
  calendar().AddDays(1);
  EXPECT_EQ(Tap(), 0);
  calendar().AddDays(1);
  EXPECT_EQ(Tap(), 3);
}

TEST_F(DailyRewardsPanelTest, ADamagedStreakStartsTheCycleAgain) {
  // 28 February is the day before the fixture's date, so the streak is unbroken by date and only
  // the value 99, outside the cycle, can send it back to day 1.
  prefs().SetInt("DailyRewardLastClaimDay", static_cast<std::int32_t>(DaysFromCivil({2026, 2, 28})));
  prefs().SetInt("DailyRewardStreak", 99);
  EXPECT_EQ(Tap(), 1);
}

TEST_F(DailyRewardsPanelTest, TheDisplayFollowsTheClockWhileOpen) {
  Step();
  EXPECT_TRUE(claim->interactable);
  EXPECT_EQ(timer->text, "Claim now!");
  EXPECT_EQ(panel->dayLabels[0]->text, "500 Coins");
  EXPECT_EQ(panel->dayLabels[3]->text, "Bat");
  EXPECT_EQ(Marked(), 0);

  Tap();
  EXPECT_FALSE(claim->interactable);
  EXPECT_EQ(timer->text, "14:00:00");
  EXPECT_EQ(Marked(), 1);
  // 61 seconds off 14:00:00 leaves 13:58:59.
  AdvanceSeconds(61.0f, 0.5f);
  EXPECT_EQ(timer->text, "13:58:59");

  calendar().AddDays(1);
  Step();
  EXPECT_TRUE(claim->interactable) << "the panel sees a new date on its next frame";
  EXPECT_EQ(Marked(), 1);
  calendar().AddDays(1);
  Step();
  EXPECT_EQ(Marked(), 0) << "a missed day breaks the cycle";

  // From 3 March back to 28 February. The next claim opens on 2 March at midnight: 13:58:59 left
  // of this day plus the 24 hours of 1 March.
  calendar().AddDays(-3);
  Step();
  EXPECT_FALSE(claim->interactable);
  EXPECT_EQ(timer->text, "37:58:59") << "until the day after the last claim";
}

TEST_F(DailyRewardsPanelTest, ClaimWithoutAGrantHandlerWarnsAndKeepsTheDayClaimable) {
  // The grant target has no handler of this name.
  panel->grantHandler = "GrantDailyPrice";
  Tap();
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "DailyRewardsPanel DailyRewards: no grant handler GrantDailyPrice to "
                                                "call for day 1; the claim is not recorded"));
  EXPECT_TRUE(panel->CanClaim());
  EXPECT_FALSE(prefs().HasKey("DailyRewardLastClaimDay"));

  // Now the name is right but there is no target; the day must stay claimable here too.
  panel->grantTarget = nullptr;
  panel->grantHandler = "GrantDailyPrize";
  Tap();
  EXPECT_TRUE(panel->CanClaim());

  panel->grantTarget = *grant;
  EXPECT_EQ(Tap(), 1);
}

}  // namespace

TEST_F(DailyRewardsPanelTest, FieldsByNameReportTheClaimState) {
  EXPECT_TRUE(std::get<bool>(ReadField(*panel, "canClaim")));
  EXPECT_EQ(std::get<int>(ReadField(*panel, "dayToClaim")), 1);
  EXPECT_EQ(std::get<Object*>(ReadField(*panel, "claimButton")), claim);
  EXPECT_EQ(std::get<std::vector<Object*>>(ReadField(*panel, "dayLabels")).size(), 7u);
  Tap();
  EXPECT_FALSE(std::get<bool>(ReadField(*panel, "canClaim")));
  calendar().AddDays(1);
  // No frame runs after the calendar moves, so the field is worked out when it is read.
  EXPECT_EQ(std::get<int>(ReadField(*panel, "dayToClaim")), 2);
}

/*
 * Checks the conversion between dates and day numbers counted from 1970-01-01, the strict date
 * parser, and a simulated calendar living in a test world. The first two work on plain values. The
 * calendar tests set a date, move it by frames or by whole days, and read back the date, day
 * number and seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/Calendar.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

TEST(CalendarDates, CivilDaysRoundTrip) {
  struct Case {
    CalendarDate date;
    std::int64_t days;
  };
  // The rows sit on the sign change at day 0 and on century rules: 2000 has a February 29, while
  // 1900 and 2100 do not.
  const std::vector<Case> cases = {
      {{1970, 1, 1}, 0},       {{1969, 12, 31}, -1},   {{2000, 2, 29}, 11016}, {{2000, 3, 1}, 11017},
      {{2026, 1, 1}, 20454},   {{2100, 3, 1}, 47541},  {{1900, 3, 1}, -25508},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.date));
    EXPECT_EQ(DaysFromCivil(c.date), c.days);
    EXPECT_EQ(CivilFromDays(c.days), c.date);
  }
}

TEST(CalendarDates, ParseAcceptsRealDatesOnly) {
  EXPECT_EQ(ParseDate("2024-02-29"), (CalendarDate{2024, 2, 29}));
  EXPECT_EQ(ToString(*ParseDate("0999-12-31")), "0999-12-31");
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "2024-4-01", "2024/04/01",
                          "20240401", "2024-04-01x", "+024-04-01", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDate(bad).has_value());
  }
}

class SimulatedCalendarTest : public robo::test::WorldFixture {
 protected:
  SimulatedCalendar& calendar() { return *SimulatedCalendar::Of(world()); }
};

TEST_F(SimulatedCalendarTest, StartsOnADefaultDateAndMovesWithRealTime) {
  EXPECT_EQ(CalendarService(world()).Today(), (CalendarDate{2026, 1, 1}));
  // One second before midnight, so advancing one second must roll the date and reset the seconds
  // to 0.
  calendar().SetDate({2026, 5, 10}, 86400 - 1);
  world().time().timeScale = 0.0f;
  AdvanceSeconds(1.0f);
  EXPECT_EQ(calendar().Today(), (CalendarDate{2026, 5, 11})) << "real time, so a time scale of 0 does not hold it";
  EXPECT_EQ(calendar().SecondsIntoDay(), 0);
}

TEST_F(SimulatedCalendarTest, CanBeMovedBothWaysKeepingTheTimeOfDay) {
  calendar().SetDate({2026, 3, 1}, 3600);
  calendar().AddDays(-1);
  EXPECT_EQ(calendar().Today(), (CalendarDate{2026, 2, 28}));
  // 365 days lead from 2026-02-28 to 2027-02-28, and the 366th to March 1.
  calendar().AddDays(366);
  EXPECT_EQ(calendar().Today(), (CalendarDate{2027, 3, 1}));
  EXPECT_EQ(calendar().SecondsIntoDay(), 3600);
  calendar().SetDate({1969, 12, 31}, 10);
  EXPECT_EQ(calendar().DayNumber(), -1);
  EXPECT_EQ(calendar().SecondsIntoDay(), 10);
}

}  // namespace

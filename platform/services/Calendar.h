#pragma once
// The calendar clock: today's date and the time of day, as the device's clock
// reports them. Only calendar-based features read it (the daily rewards); the
// simulation itself runs on the world's virtual clocks (Time.h) and never on this.
//
// Game code reaches it through CalendarService(world). The default is a
// SimulatedCalendar: it starts at 2026-01-01 00:00:00 and moves forward with the
// world's real (unscaled) clock, so a run of 24 virtual hours crosses one midnight.
// Tests and scripted runs set its date and time, forwards or backwards, at any
// moment; readers see the new value on their next read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class World;

struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  bool operator==(const CalendarDate&) const = default;
};

// Days since 1970-01-01 (proleptic Gregorian calendar; negative before it).
std::int64_t DaysFromCivil(const CalendarDate& date);
CalendarDate CivilFromDays(std::int64_t days);
// "YYYY-MM-DD".
std::string ToString(const CalendarDate& date);
// Parses "YYYY-MM-DD" (a real date: month 1..12, day within the month); nothing otherwise.
std::optional<CalendarDate> ParseDate(std::string_view text);

class ICalendar {
 public:
  virtual ~ICalendar() = default;
  // Seconds since 1970-01-01 00:00:00 in the player's local time.
  virtual std::int64_t Now() const = 0;

  std::int64_t DayNumber() const;  // days since 1970-01-01
  CalendarDate Today() const;
  int SecondsIntoDay() const;      // 0..86399
};

// The world's calendar; installs a SimulatedCalendar when none is set.
ICalendar& CalendarService(World& world);

class SimulatedCalendar final : public ICalendar {
 public:
  explicit SimulatedCalendar(const World& world);

  // The world's calendar if it is a simulated one (installing the default if none is set).
  static SimulatedCalendar* Of(World& world);

  std::int64_t Now() const override;

  // From now on the clock reads `date` at `secondsIntoDay` and moves on from there.
  void SetDate(const CalendarDate& date, int secondsIntoDay = 0);
  void SetNow(std::int64_t secondsSinceEpoch);
  // Moves the clock by whole days (negative: backwards), keeping the time of day.
  void AddDays(int days);
  void AddSeconds(std::int64_t seconds);

 private:
  const World* world_;
  std::int64_t base_ = 0;      // calendar seconds at baseReal_
  std::int64_t baseReal_ = 0;  // world real clock, microseconds
};

}  // namespace platform

/*
 * Converts between calendar dates and day counts, and runs a settable clock on the world's real
 * time. The clock stores a calendar second together with the real-clock reading at which it held;
 * a read adds the whole seconds elapsed since, and the setters all end in SetNow, which replaces
 * both values.
 */
#include "platform/services/Calendar.h"

#include <charconv>
#include <memory>

#include "platform/core/World.h"

namespace platform {

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds down for positive b, where plain division rounds toward zero. FloorDiv(-1, 86400) is -((1
// + 86399) / 86400) = -1, so the second before the epoch falls in day -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

std::string Digits(int value, std::size_t width) {
  std::string s = std::to_string(value < 0 ? -value : value);
  while (s.size() < width) s.insert(s.begin(), '0');
  return value < 0 ? "-" + s : s;
}

bool ParseField(std::string_view text, int& out) {
  if (text.empty()) return false;
  // from_chars alone would accept a minus sign.
  for (char c : text)
    if (c < '0' || c > '9') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}
}  // namespace

std::int64_t DaysFromCivil(const CalendarDate& date) {
  // Years are counted from March, which puts the leap day at the end of the year; January and
  // February belong to the year before.
  std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t m = date.month;
  // Days since 1 March: (153 * m + 2) / 5 gives 0 for March, 31 for April and 61 for May.
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days, and 719468 is the count at 1970-01-01, so that date gives 0.
  return era * 146097 + doe - 719468;
}

CalendarDate CivilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // The corrections take out the leap days, so that the last day of a leap year is not counted
  // into the next one.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t year = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  if (month <= 2) ++year;
  return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

std::string ToString(const CalendarDate& date) {
  return Digits(date.year, 4) + "-" + Digits(date.month, 2) + "-" + Digits(date.day, 2);
}

std::optional<CalendarDate> ParseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  CalendarDate d;
  if (!ParseField(text.substr(0, 4), d.year) || !ParseField(text.substr(5, 2), d.month) ||
      !ParseField(text.substr(8, 2), d.day))
    return std::nullopt;
  // The month is checked before the day because DaysInMonth indexes its table with month - 1.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month)) return std::nullopt;
  return d;
}

std::int64_t ICalendar::DayNumber() const { return FloorDiv(Now(), kSecondsPerDay); }

CalendarDate ICalendar::Today() const { return CivilFromDays(DayNumber()); }

int ICalendar::SecondsIntoDay() const { return static_cast<int>(Now() - DayNumber() * kSecondsPerDay); }

ICalendar& CalendarService(World& world) {
  return world.services().GetOrAdd<ICalendar>([&] { return std::make_shared<SimulatedCalendar>(world); });
}

SimulatedCalendar* SimulatedCalendar::Of(World& world) { return dynamic_cast<SimulatedCalendar*>(&CalendarService(world)); }

SimulatedCalendar::SimulatedCalendar(const World& world) : world_(&world) {
  SetDate(CalendarDate{2026, 1, 1});
}

std::int64_t SimulatedCalendar::Now() const {
  // The real clock counts microseconds.
  return base_ + FloorDiv(world_->time().realNow() - baseReal_, 1'000'000);
}

void SimulatedCalendar::SetNow(std::int64_t secondsSinceEpoch) {
  base_ = secondsSinceEpoch;
  baseReal_ = world_->time().realNow();
}

void SimulatedCalendar::SetDate(const CalendarDate& date, int secondsIntoDay) {
  SetNow(DaysFromCivil(date) * kSecondsPerDay + secondsIntoDay);
}

void SimulatedCalendar::AddDays(int days) { AddSeconds(static_cast<std::int64_t>(days) * kSecondsPerDay); }

void SimulatedCalendar::AddSeconds(std::int64_t seconds) { SetNow(Now() + seconds); }

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeShift.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace fotarel {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

struct Amounts {
  std::int64_t hours, minutes, seconds;
};

// Field by field, for a time that names no calendar moment (month 13, day 45, hour 25):
// carries at most once from seconds and minutes, then moves whole days out of the hours.
void Add(TPhotoTime& t, const Amounts& a) {
  std::int64_t hour = t.Hour + a.hours, minute = t.Minute + a.minutes,
               second = t.Second + a.seconds, day = t.Day;
  if (second > 59) second -= 60, ++minute;
  if (minute > 59) minute -= 60, ++hour;
  if (hour > 23) day += hour / 24, hour %= 24;
  t.Day = static_cast<std::int32_t>(day);
  t.Hour = static_cast<std::int32_t>(hour);
  t.Minute = static_cast<std::int32_t>(minute);
  t.Second = static_cast<std::int32_t>(second);
}

void Subtract(TPhotoTime& t, const Amounts& a) {
  std::int64_t hour = t.Hour - a.hours, minute = t.Minute - a.minutes,
               second = t.Second - a.seconds, day = t.Day;
  if (second < 0) second += 60, --minute;
  if (minute < 0) minute += 60, --hour;
  if (hour < 0) {
    const std::int64_t days = (-hour + 23) / 24;
    day -= days;
    hour += 24 * days;
  }
  t.Day = static_cast<std::int32_t>(day);
  t.Hour = static_cast<std::int32_t>(hour);
  t.Minute = static_cast<std::int32_t>(minute);
  t.Second = static_cast<std::int32_t>(second);
}

void ShiftFieldByField(TPhotoTime& t, ShiftMode mode, std::int64_t total) {
  const bool forward = total > 0 || (total == 0 && mode == ShiftMode::Add);
  const std::int64_t span = std::llabs(total);
  const Amounts amounts{span / 3600, span % 3600 / 60, span % 60};
  if (forward) {
    Add(t, amounts);
  } else {
    Subtract(t, amounts);
  }
}

// The proleptic Gregorian calendar in 64 bits, so that every 32-bit year and every shift
// the fields can hold stay exact. Years are counted in eras of 400 years (146097 days) and,
// within an era, from 1 March, so that a leap day is the last day of its year.
bool IsLeapYear(std::int64_t y) {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int DaysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool IsCalendarMoment(const TPhotoTime& t) {
  return t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= DaysInMonth(t.Year, t.Month) &&
         t.Hour >= 0 && t.Hour <= 23 && t.Minute >= 0 && t.Minute <= 59 && t.Second >= 0 &&
         t.Second <= 59;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b < 0 ? 1 : 0);
}

// Days since 1 January 1970.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month, day;
};

CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = FloorDiv(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// False, leaving `t` alone, when the year that results does not fit the field.
bool ShiftAlongTheCalendar(TPhotoTime& t, std::int64_t total) {
  const std::int64_t moment = DaysFromCivil(t.Year, t.Month, t.Day) * kSecondsPerDay +
                              t.Hour * 3600 + t.Minute * 60 + t.Second + total;
  const std::int64_t days = FloorDiv(moment, kSecondsPerDay);
  const std::int64_t time = moment - days * kSecondsPerDay;
  const CivilDate date = CivilFromDays(days);
  if (date.year < std::numeric_limits<std::int32_t>::min() ||
      date.year > std::numeric_limits<std::int32_t>::max())
    return false;
  t = {static_cast<std::int32_t>(date.year),
       date.month,
       date.day,
       static_cast<std::int32_t>(time / 3600),
       static_cast<std::int32_t>(time % 3600 / 60),
       static_cast<std::int32_t>(time % 60)};
  return true;
}

}  // namespace

// The whole shift as one signed span: a negative hour count or a typed 75 minutes move the
// time the way the user meant instead of leaving 75 in the name.
std::int64_t ShiftSeconds(const ShiftOptions& shift) {
  if (shift.mode == ShiftMode::Keep) return 0;
  const std::int64_t total = std::int64_t{shift.days} * kSecondsPerDay +
                             std::int64_t{shift.hours} * 3600 + std::int64_t{shift.minutes} * 60 +
                             shift.seconds;
  return shift.mode == ShiftMode::Subtract ? -total : total;
}

ShiftOptions ShiftOfSeconds(std::int64_t seconds) {
  if (seconds == 0) return {};
  const std::int64_t span = std::llabs(seconds);
  ShiftOptions shift{seconds > 0 ? ShiftMode::Add : ShiftMode::Subtract};
  shift.days = static_cast<std::int32_t>(span / kSecondsPerDay);
  shift.hours = static_cast<std::int32_t>(span % kSecondsPerDay / 3600);
  shift.minutes = static_cast<std::int32_t>(span % 3600 / 60);
  shift.seconds = static_cast<std::int32_t>(span % 60);
  return shift;
}

void ShiftPhotoTime(TPhotoTime& PhotoTime, const ShiftOptions& shift) {
  if (shift.mode == ShiftMode::Keep) return;
  const std::int64_t total = ShiftSeconds(shift);
  if (IsCalendarMoment(PhotoTime) && ShiftAlongTheCalendar(PhotoTime, total)) return;
  ShiftFieldByField(PhotoTime, shift.mode, total);
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
  // from_chars takes a leading "-" but no "+".
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace fotarel

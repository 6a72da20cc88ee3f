// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeShift.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <random>

namespace fotarel {
namespace {

constexpr ShiftMode kKeep = ShiftMode::Keep, kAdd = ShiftMode::Add, kSub = ShiftMode::Subtract;

TEST(ShiftPhotoTime, EdgeCases) {
  struct Case {
    std::string_view name;
    TPhotoTime before;
    ShiftOptions shift;
    TPhotoTime after;
  } cases[] = {
      {"one second past midnight", {2006, 8, 30, 23, 59, 59}, {kAdd, 0, 0, 1},
       {2006, 8, 31, 0, 0, 0}},
      {"one second before midnight", {2006, 8, 30, 0, 0, 0}, {kSub, 0, 0, 1},
       {2006, 8, 29, 23, 59, 59}},
      {"45 minutes on", {2006, 8, 30, 10, 30, 0}, {kAdd, 0, 45, 0}, {2006, 8, 30, 11, 15, 0}},
      {"30 minutes back", {2006, 8, 30, 10, 15, 0}, {kSub, 0, 30, 0}, {2006, 8, 30, 9, 45, 0}},
      {"into the next month", {2006, 8, 30, 10, 0, 0}, {kAdd, 48, 0, 0}, {2006, 9, 1, 10, 0, 0}},
      {"back into July", {2006, 8, 1, 5, 0, 0}, {kSub, 6, 0, 0}, {2006, 7, 31, 23, 0, 0}},
      {"back into February", {2006, 3, 1, 5, 0, 0}, {kSub, 6, 0, 0}, {2006, 2, 28, 23, 0, 0}},
      {"back onto a leap day", {2004, 3, 1, 5, 0, 0}, {kSub, 6, 0, 0}, {2004, 2, 29, 23, 0, 0}},
      {"into the next year", {2006, 12, 31, 23, 30, 0}, {kAdd, 1, 0, 0}, {2007, 1, 1, 0, 30, 0}},
      {"back into the last year", {2007, 1, 1, 0, 0, 0}, {kSub, 0, 0, 1},
       {2006, 12, 31, 23, 59, 59}},
      {"2000 has a leap day", {2000, 2, 28, 12, 0, 0}, {kAdd, 24, 0, 0}, {2000, 2, 29, 12, 0, 0}},
      {"from 29 February 2000", {2000, 2, 29, 12, 0, 0}, {kAdd, 24, 0, 0}, {2000, 3, 1, 12, 0, 0}},
      {"2100 has none", {2100, 2, 28, 12, 0, 0}, {kAdd, 24, 0, 0}, {2100, 3, 1, 12, 0, 0}},
      {"a year on across a leap day", {2003, 6, 1, 0, 0, 0}, {kAdd, 366 * 24, 0, 0},
       {2004, 6, 1, 0, 0, 0}},
      {"24 hours back", {2006, 8, 15, 10, 0, 0}, {kSub, 24, 0, 0}, {2006, 8, 14, 10, 0, 0}},
      {"24 hours back from midnight", {2006, 8, 15, 0, 0, 0}, {kSub, 24, 0, 0},
       {2006, 8, 14, 0, 0, 0}},
      {"48 hours back", {2006, 8, 15, 10, 0, 0}, {kSub, 48, 0, 0}, {2006, 8, 13, 10, 0, 0}},
      {"100 hours on", {2006, 8, 15, 10, 0, 0}, {kAdd, 100, 0, 0}, {2006, 8, 19, 14, 0, 0}},
      {"keep ignores the amounts", {2006, 8, 15, 10, 0, 0}, {kKeep, 5, 5, 5},
       {2006, 8, 15, 10, 0, 0}},
      // Days, as fotarel-cli's D:H:M:S gives them, move along the calendar too.
      {"two days into the next month", {2006, 8, 30, 10, 0, 0}, {kAdd, 0, 0, 0, 2},
       {2006, 9, 1, 10, 0, 0}},
      {"a day and an hour back into the last year", {2007, 1, 1, 0, 30, 0}, {kSub, 1, 0, 0, 1},
       {2006, 12, 30, 23, 30, 0}},
      {"366 days on across a leap day", {2003, 6, 1, 0, 0, 0}, {kAdd, 0, 0, 0, 366},
       {2004, 6, 1, 0, 0, 0}},
      {"keep ignores the days", {2006, 8, 15, 10, 0, 0}, {kKeep, 0, 0, 0, 5},
       {2006, 8, 15, 10, 0, 0}},
      {"days of a time that names no calendar moment", {2004, 13, 45, 10, 0, 0},
       {kAdd, 0, 0, 0, 2}, {2004, 13, 47, 10, 0, 0}},
      // Amounts outside the fields' limits move the time as one span.
      {"negative hours under add", {2006, 8, 15, 1, 0, 0}, {kAdd, -3, 0, 0},
       {2006, 8, 14, 22, 0, 0}},
      {"negative hours under subtract", {2006, 8, 15, 22, 0, 0}, {kSub, -3, 0, 0},
       {2006, 8, 16, 1, 0, 0}},
      {"typed 75 minutes", {2006, 8, 15, 10, 0, 0}, {kAdd, 0, 75, 0}, {2006, 8, 15, 11, 15, 0}},
      // 2^31 - 1 hours are 89478485 days and 7 hours: 612 cycles of 400 years (146097 days
      // each) and 67121 days more.
      {"largest hour count", {2006, 8, 15, 0, 0, 0}, {kAdd, 2147483647, 0, 0},
       {246990, 5, 23, 7, 0, 0}},
      {"smallest hour count", {2006, 8, 15, 0, 0, 0}, {kAdd, -2147483647 - 1, 0, 0},
       {-242978, 11, 6, 16, 0, 0}},
      // A time that names no calendar moment is moved field by field.
      {"add nothing still carries", {2004, 13, 45, 25, 61, 99}, {kAdd, 0, 0, 0},
       {2004, 13, 46, 2, 2, 39}},
      {"subtract nothing leaves it", {2004, 13, 45, 25, 61, 99}, {kSub, 0, 0, 0},
       {2004, 13, 45, 25, 61, 99}},
      {"day 45 of month 13", {2004, 13, 45, 10, 0, 0}, {kAdd, 48, 0, 0}, {2004, 13, 47, 10, 0, 0}},
      {"month 0", {2006, 0, 1, 5, 0, 0}, {kSub, 6, 0, 0}, {2006, 0, 0, 23, 0, 0}},
      {"31 June", {2006, 6, 31, 10, 0, 0}, {kAdd, 48, 0, 0}, {2006, 6, 33, 10, 0, 0}},
      {"29 February of a common year", {2006, 2, 29, 10, 0, 0}, {kAdd, 24, 0, 0},
       {2006, 2, 30, 10, 0, 0}},
      {"29 February 2100", {2100, 2, 29, 10, 0, 0}, {kAdd, 24, 0, 0}, {2100, 2, 30, 10, 0, 0}},
      {"hour 25", {2006, 8, 31, 25, 0, 0}, {kAdd, 0, 0, 1}, {2006, 8, 32, 1, 0, 1}},
      {"second 60", {2006, 8, 31, 23, 59, 60}, {kAdd, 0, 0, 1}, {2006, 8, 32, 0, 0, 1}},
      {"day 0", {2006, 8, 0, 5, 0, 0}, {kSub, 6, 0, 0}, {2006, 8, -1, 23, 0, 0}},
      {"the year would leave its field", {2147483647, 12, 31, 23, 0, 0}, {kAdd, 1, 0, 0},
       {2147483647, 12, 32, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPhotoTime t = c.before;
    ShiftPhotoTime(t, c.shift);
    EXPECT_EQ(t, c.after);
  }
}

// The fields of a moment, by std::chrono's calendar.
TPhotoTime ChronoFields(std::chrono::sys_seconds moment) {
  using namespace std::chrono;
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time(moment - day);
  return {static_cast<int>(date.year()),          static_cast<int>(unsigned{date.month()}),
          static_cast<int>(unsigned{date.day()}), static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count())};
}

// Every day from 1600 to 2400 (century years with and without a leap day, every month's
// end, every year's end), at a random time, moved by a random span of up to about 23 years
// either way: the result is the moment std::chrono's calendar gives.
TEST(ShiftPhotoTime, AgreesWithTheChronoCalendar) {
  using namespace std::chrono;
  std::mt19937 random(20060830);
  auto draw = [&](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  for (sys_days day = sys_days{1600y / January / 1}; day <= sys_days{2400y / December / 31};
       day += days{1}) {
    // In the first or the last hour of the day half of the time, so that small shifts
    // cross days, months and years.
    const int hour = draw(0, 1) ? draw(0, 23) : (draw(0, 1) ? 23 : 0);
    const sys_seconds moment = day + hours(hour) + minutes(draw(0, 59)) + seconds(draw(0, 59));
    const int range = std::array{2, 48, 1000, 200000}[static_cast<std::size_t>(draw(0, 3))];
    const ShiftOptions shift{draw(0, 1) ? kAdd : kSub, draw(-range / 8, range), draw(0, 59),
                             draw(0, 59)};
    const seconds span = hours(shift.hours) + minutes(shift.minutes) + seconds(shift.seconds);

    const TPhotoTime before = ChronoFields(moment);
    TPhotoTime t = before;
    ShiftPhotoTime(t, shift);
    ASSERT_EQ(t, ChronoFields(moment + (shift.mode == kAdd ? span : -span)))
        << before.Year << "-" << before.Month << "-" << before.Day << " " << before.Hour << ":"
        << before.Minute << ":" << before.Second << (shift.mode == kAdd ? " + " : " - ")
        << shift.hours << ":" << shift.minutes << ":" << shift.seconds;
  }
}

TEST(ParseWholeNumber, DecimalWithOptionalSign) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},        {"59", 59},       {"+7", 7},         {"-3", -3},
      {"007", 7},      {"", {}},         {"1.5", {}},       {"1,5", {}},
      {"12a", {}},     {" 5", {}},       {"+", {}},         {"-", {}},
      {"+-5", {}},     {"--5", {}},      {"2147483647", 2147483647},
      {"2147483648", {}}, {"-2147483648", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseWholeNumber(c.text), c.value);
  }
}

}  // namespace
}  // namespace fotarel

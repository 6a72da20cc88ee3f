#include "TimeShift.h"

#include <gtest/gtest.h>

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
      {"one second past midnight", {2006, 8, 30, 23, 59, 59}, {kAdd, 0, 0, 1}, {2006, 8, 31, 0, 0, 0}},
      {"one second before midnight", {2006, 8, 30, 0, 0, 0}, {kSub, 0, 0, 1}, {2006, 8, 29, 23, 59, 59}},
      {"45 minutes on", {2006, 8, 30, 10, 30, 0}, {kAdd, 0, 45, 0}, {2006, 8, 30, 11, 15, 0}},
      {"30 minutes back", {2006, 8, 30, 10, 15, 0}, {kSub, 0, 30, 0}, {2006, 8, 30, 9, 45, 0}},
      {"day past the month's end", {2006, 8, 30, 10, 0, 0}, {kAdd, 48, 0, 0}, {2006, 8, 32, 10, 0, 0}},
      {"day 0", {2006, 8, 1, 5, 0, 0}, {kSub, 6, 0, 0}, {2006, 8, 0, 23, 0, 0}},
      {"24 hours back", {2006, 8, 15, 10, 0, 0}, {kSub, 24, 0, 0}, {2006, 8, 14, 10, 0, 0}},
      {"24 hours back from midnight", {2006, 8, 15, 0, 0, 0}, {kSub, 24, 0, 0}, {2006, 8, 14, 0, 0, 0}},
      {"48 hours back", {2006, 8, 15, 10, 0, 0}, {kSub, 48, 0, 0}, {2006, 8, 13, 10, 0, 0}},
      {"100 hours on", {2006, 8, 15, 10, 0, 0}, {kAdd, 100, 0, 0}, {2006, 8, 19, 14, 0, 0}},
      {"keep ignores the amounts", {2006, 8, 15, 10, 0, 0}, {kKeep, 5, 5, 5}, {2006, 8, 15, 10, 0, 0}},
      {"add nothing still carries", {2004, 13, 45, 25, 61, 99}, {kAdd, 0, 0, 0}, {2004, 13, 46, 2, 2, 39}},
      {"subtract nothing leaves it", {2004, 13, 45, 25, 61, 99}, {kSub, 0, 0, 0}, {2004, 13, 45, 25, 61, 99}},
      // Amounts outside the fields' limits move the time as one span.
      {"negative hours under add", {2006, 8, 15, 1, 0, 0}, {kAdd, -3, 0, 0}, {2006, 8, 14, 22, 0, 0}},
      {"negative hours under subtract", {2006, 8, 15, 22, 0, 0}, {kSub, -3, 0, 0}, {2006, 8, 16, 1, 0, 0}},
      {"typed 75 minutes", {2006, 8, 15, 10, 0, 0}, {kAdd, 0, 75, 0}, {2006, 8, 15, 11, 15, 0}},
      {"largest hour count", {2006, 8, 15, 0, 0, 0}, {kAdd, 2147483647, 0, 0}, {2006, 8, 89478500, 7, 0, 0}},
      {"smallest hour count", {2006, 8, 15, 0, 0, 0}, {kAdd, -2147483647 - 1, 0, 0}, {2006, 8, -89478471, 16, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPhotoTime t = c.before;
    ShiftPhotoTime(t, c.shift);
    EXPECT_EQ(t, c.after);
  }
}

// For amounts within the fields' limits the result is the exact moment: checked against
// std::chrono arithmetic on days and seconds, forwards and back.
TEST(ShiftPhotoTime, AgreesWithChronoWithinTheLimits) {
  using namespace std::chrono;
  std::mt19937 random(20060830);
  for (int i = 0; i < 20000; ++i) {
    const TPhotoTime before{2006, 8, static_cast<int>(random() % 31) + 1,
                            static_cast<int>(random() % 24), static_cast<int>(random() % 60),
                            static_cast<int>(random() % 60)};
    const ShiftOptions shift{random() % 2 ? kAdd : kSub, static_cast<int>(random() % 200),
                             static_cast<int>(random() % 60), static_cast<int>(random() % 60)};
    const seconds span = hours(shift.hours) + minutes(shift.minutes) + seconds(shift.seconds);
    const seconds moment = days(before.Day) + hours(before.Hour) + minutes(before.Minute) +
                           seconds(before.Second) + (shift.mode == kAdd ? span : -span);
    const auto day = floor<days>(moment);
    const hh_mm_ss<seconds> time(moment - day);

    TPhotoTime t = before;
    ShiftPhotoTime(t, shift);
    ASSERT_EQ(t, (TPhotoTime{2006, 8, static_cast<int>(day.count()),
                             static_cast<int>(time.hours().count()),
                             static_cast<int>(time.minutes().count()),
                             static_cast<int>(time.seconds().count())}))
        << "day " << before.Day << " " << before.Hour << ":" << before.Minute << ":"
        << before.Second << (shift.mode == kAdd ? " + " : " - ") << shift.hours << ":"
        << shift.minutes << ":" << shift.seconds;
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

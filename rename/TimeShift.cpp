#include "TimeShift.h"

#include <charconv>
#include <cstdlib>

namespace fotarel {

namespace {

struct Amounts {
  std::int64_t hours, minutes, seconds;
};

// Carries at most once from seconds and minutes, then moves whole days out of the hours.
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

}  // namespace

void ShiftPhotoTime(TPhotoTime& PhotoTime, const ShiftOptions& shift) {
  if (shift.mode == ShiftMode::Keep) return;
  // The amounts as one signed span, split again into hours, minutes and seconds: amounts
  // within the fields' limits come out as they went in, and a negative hour count or a typed
  // 75 minutes move the time the way the user meant instead of leaving 75 in the name.
  std::int64_t total = std::int64_t{shift.hours} * 3600 + std::int64_t{shift.minutes} * 60 +
                       shift.seconds;
  if (shift.mode == ShiftMode::Subtract) total = -total;
  const bool forward = total > 0 || (total == 0 && shift.mode == ShiftMode::Add);
  const std::int64_t span = std::llabs(total);
  const Amounts amounts{span / 3600, span % 3600 / 60, span % 60};
  if (forward) {
    Add(PhotoTime, amounts);
  } else {
    Subtract(PhotoTime, amounts);
  }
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

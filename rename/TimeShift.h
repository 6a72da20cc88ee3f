// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a capture time forward or back by days, hours, minutes and seconds, for a camera
// clock that was wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "PhotoTime.h"

namespace fotarel {

enum class ShiftMode { Keep = 0, Add = 1, Subtract = 2 };

struct ShiftOptions {
  ShiftMode mode = ShiftMode::Keep;
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  std::int32_t days = 0;  // before the hours: fotarel-cli's D:H:M:S (the window has no field)
};

// Moves the time in place by the whole shift, along the calendar: across days, months and
// years, leap days included. A time that names no calendar moment (month 13, day 45, hour 25)
// is moved field by field instead: seconds and minutes carry at most once, whole days move out
// of the hours, and Month and Year stay as they are.
void ShiftPhotoTime(TPhotoTime& PhotoTime, const ShiftOptions& shift);

// The whole shift in seconds, negative for back; 0 for "keep".
std::int64_t ShiftSeconds(const ShiftOptions& shift);
// The shift of a span of seconds: forward, back, or "keep" for 0, in days, hours, minutes and
// seconds.
ShiftOptions ShiftOfSeconds(std::int64_t seconds);

// A whole decimal number with an optional leading sign, in 32 bits; nullopt for anything
// else (an empty text, "1.5", "12a", a number too large).
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace fotarel

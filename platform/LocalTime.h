// SPDX-License-Identifier: GPL-3.0-or-later
// The local calendar of the machine, through its time zone.
#pragma once

#include <cstdint>
#include <optional>

namespace fotarel::platform {

// The calendar fields of a moment in the local time zone, with the zone's offset and
// daylight-saving state in force at that moment (not at the moment of the call).
struct LocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
std::optional<LocalTime> ToLocalTime(std::int64_t secondsSinceEpoch);

}  // namespace fotarel::platform

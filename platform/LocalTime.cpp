// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalTime.h"

#include <ctime>

namespace fotarel::platform {

std::optional<LocalTime> ToLocalTime(std::int64_t secondsSinceEpoch) {
  // localtime_r applies the zone's rules at the given moment, summer time included.
  const time_t t = static_cast<time_t>(secondsSinceEpoch);
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return std::nullopt;
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace fotarel::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The capture moment of one file, as the time sources give it and the shift changes it.
#pragma once

#include <cstdint>

namespace fotarel {

// Plain fields: a source may store a month of 13 or a day of 45, which no calendar holds.
struct TPhotoTime {
  std::int32_t Year = 0;
  std::int32_t Month = 0;
  std::int32_t Day = 0;
  std::int32_t Hour = 0;
  std::int32_t Minute = 0;
  std::int32_t Second = 0;

  friend bool operator==(const TPhotoTime&, const TPhotoTime&) = default;
};

}  // namespace fotarel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportHistory.h"

#include <cstdio>

namespace fotarel {

std::string CaptureText(const TPhotoTime& t, std::string_view subSeconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", static_cast<int>(t.Year),
                static_cast<int>(t.Month), static_cast<int>(t.Day), static_cast<int>(t.Hour),
                static_cast<int>(t.Minute), static_cast<int>(t.Second));
  std::string digits;
  for (const char c : subSeconds) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits.empty() ? std::string(text) : std::string(text) + "." + digits;
}

std::optional<history::PhotoIdentity> IdentityOfPhoto(platform::ReadOnlyFile& file,
                                                      const FileMoment* moment) {
  if (!moment) return history::IdentityOf(file, {}, {});
  return history::IdentityOf(file, CaptureText(moment->PhotoTime, moment->subSeconds),
                             moment->model);
}

}  // namespace fotarel

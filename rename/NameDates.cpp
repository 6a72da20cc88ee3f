// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameDates.h"

#include <array>

#include "Folders.h"

namespace fotarel {

namespace {

// The patterns, one a row: the name's beginning as it is (its letters' case ignored), then
// its layout, where a field letter stands for each digit (Y year, M month, D day, h hour,
// m minute, s second, f a thousandth) and every other character as it is. What follows in
// the name (a counter, "_HDR", the extension) does not matter.
struct NamePattern {
  std::string_view start, layout;
  bool utc;  // the phone writes the moment in UTC
  std::string_view who;
};
constexpr std::array<NamePattern, 8> kPatterns{{
    {"IMG_", "YYYYMMDD_hhmmss", false, "Android camera apps (Samsung, Xiaomi, OnePlus, Huawei)"},
    {"VID_", "YYYYMMDD_hhmmss", false, "their videos"},
    {"PXL_", "YYYYMMDD_hhmmssfff", true, "Google Pixel, in UTC with thousandths"},
    {"Screenshot_", "YYYYMMDD-hhmmss", false, "Android screenshots"},
    {"Screenshot_", "YYYYMMDD_hhmmss", false, "Android screenshots, some makers"},
    {"Screenshot_", "YYYY-MM-DD-hh-mm-ss", false, "Samsung screenshots before Android 9"},
    {"Screenshot ", "YYYY-MM-DD at hh.mm.ss", false, "macOS screenshots"},
    // A date alone: no time of day, so no capture time; the next source is asked.
    {"IMG-", "YYYYMMDD-WA", false, "WhatsApp's saved photos"},
}};

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsField(char c) {
  return std::string_view("YMDhmsf").find(c) != std::string_view::npos;
}

// The fields of `text` by `pattern`, or none when it does not match.
std::optional<FileMoment> Match(std::string_view text, const NamePattern& p) {
  if (text.size() < p.start.size() + p.layout.size()) return std::nullopt;
  for (std::size_t i = 0; i < p.start.size(); ++i) {
    if (Folded(p.start[i]) != Folded(text[i])) return std::nullopt;
  }
  text.remove_prefix(p.start.size());
  int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
  std::string thousandths;
  for (std::size_t i = 0; i < p.layout.size(); ++i) {
    const char f = p.layout[i], c = text[i];
    if (!IsField(f)) {
      if (Folded(f) != Folded(c)) return std::nullopt;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    int* field = f == 'Y' ? &year : f == 'M' ? &month : f == 'D' ? &day
               : f == 'h' ? &hour : f == 'm' ? &minute : f == 's' ? &second : nullptr;
    if (!field) {
      thousandths += c;
      continue;
    }
    *field = (*field < 0 ? 0 : *field) * 10 + digit;
  }
  if (hour < 0 || minute < 0 || second < 0) return std::nullopt;
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;
  FileMoment moment;
  moment.PhotoTime = {year, month, day, hour, minute, second};
  moment.subSeconds = thousandths;
  moment.utc = p.utc;
  if (p.utc) moment.offset = 0;
  return moment;
}

}  // namespace

std::optional<FileMoment> NameMoment(std::string_view name) {
  const std::string_view last = platform::LastPart(name);
  for (const NamePattern& p : kPatterns) {
    if (auto moment = Match(last, p)) return moment;
  }
  return std::nullopt;
}

}  // namespace fotarel

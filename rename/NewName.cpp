// SPDX-License-Identifier: GPL-3.0-or-later
#include "NewName.h"

#include <cstdio>

namespace fotarel {

namespace {

// "%.*d": at least `digits` digits, never cut, the sign before the zeros (-01).
std::string Number(std::int32_t value, int digits) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*d", digits, static_cast<int>(value));
  return std::string(buffer, static_cast<std::size_t>(n));
}

struct Pieces {
  std::string year, month, day, hour, minute, second, subsec, base, extension;
};

std::string Assemble(const NameOptions& o, const Pieces& p) {
  std::string name;
  if (o.PRE) name += o.prefix;
  if (o.YY) name += p.year;
  if (o.MM) name += p.month;
  if (o.DD) name += p.day;
  if (o.Minus1) name += '-';
  if (o.HH) name += p.hour;
  if (o.MIN) name += p.minute;
  if (o.SS) name += p.second;
  if (o.subsec) name += p.subsec;
  if (o.Minus2) name += '-';
  if (o.FN) name += p.base;
  if (o.SUF) name += o.suffix;
  return name + p.extension;
}

// The digits alone: a burst's 042 stays 042, and a stray byte of a damaged tag cannot reach the
// name.
std::string Digits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

}  // namespace

std::string ComposeNewStem(const TPhotoTime& t, const NameOptions& options, std::string_view base,
                           std::string_view subSeconds) {
  return Assemble(options, {Number(t.Year, 4), Number(t.Month, 2), Number(t.Day, 2),
                            Number(t.Hour, 2), Number(t.Minute, 2), Number(t.Second, 2),
                            Digits(subSeconds), std::string(base), std::string()});
}

std::string ComposeNewName(const TPhotoTime& t, const NameOptions& options,
                           std::string_view listedName, std::string_view subSeconds) {
  const auto dot = listedName.rfind('.');
  const std::string_view base = listedName.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : listedName.substr(dot);
  return ComposeNewStem(t, options, base, subSeconds) + std::string(extension);
}

std::string ComposeExample(const NameOptions& options) {
  return Assemble(options, {"2006", "08", "30", "18", "42", "11", "00", "IMAGE", ".JPG"});
}

bool IsValidFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace fotarel

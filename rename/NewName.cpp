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
  std::string year, month, day, hour, minute, second, subsec, hundredths, base, extension;
  std::string number, model, event;
};

// A piece of text after the name: "_" before it unless the name so far ends in a separator;
// an empty piece adds nothing.
void Join(std::string& name, const std::string& piece) {
  if (piece.empty()) return;
  if (!name.empty() && name.back() != '-' && name.back() != '_') name += '_';
  name += piece;
}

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
  if (o.hundredths) name += p.hundredths;
  if (o.Minus2) name += '-';
  if (o.FN) name += p.base;
  if (o.number) Join(name, p.number);
  if (o.model) Join(name, p.model);
  if (o.eventPiece) Join(name, p.event);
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

// The digits that end `base`: the counter a camera puts in its names (IMG_0042, DSC_0042,
// 100_0042), empty for a name without one.
std::string CameraNumber(std::string_view base) {
  std::size_t start = base.size();
  while (start > 0 && base[start - 1] >= '0' && base[start - 1] <= '9') --start;
  return std::string(base.substr(start));
}

bool Unsafe(unsigned char c) {
  return c < 0x20 || c == 0x7F || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) !=
                                      std::string_view::npos;
}

}  // namespace

std::string FileNameSafe(std::string_view text) {
  std::string safe;
  for (const char c : text) safe += Unsafe(static_cast<unsigned char>(c)) ? '_' : c;
  const auto edge = [](char c) { return c == ' ' || c == '.'; };
  while (!safe.empty() && edge(safe.back())) safe.pop_back();
  std::size_t start = 0;
  while (start < safe.size() && edge(safe[start])) ++start;
  return safe.substr(start);
}

std::string Hundredths(std::string_view subSeconds) {
  std::string digits = Digits(subSeconds);
  digits.resize(2, '0');
  return digits;
}

std::string ComposeNewStem(const TPhotoTime& t, const NameOptions& options, std::string_view base,
                           std::string_view subSeconds, std::string_view model) {
  return Assemble(options, {Number(t.Year, 4), Number(t.Month, 2), Number(t.Day, 2),
                            Number(t.Hour, 2), Number(t.Minute, 2), Number(t.Second, 2),
                            Digits(subSeconds), Hundredths(subSeconds), std::string(base),
                            std::string(), CameraNumber(base), FileNameSafe(model),
                            FileNameSafe(options.event)});
}

std::string ComposeNewName(const TPhotoTime& t, const NameOptions& options,
                           std::string_view listedName, std::string_view subSeconds,
                           std::string_view model) {
  const auto dot = listedName.rfind('.');
  const std::string_view base = listedName.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : listedName.substr(dot);
  return ComposeNewStem(t, options, base, subSeconds, model) + std::string(extension);
}

std::string ComposeExample(const NameOptions& options) {
  return Assemble(options, {"2006", "08", "30", "18", "42", "11", "00", "00", "IMAGE", ".JPG",
                            "0042", "Canon EOS 40D", FileNameSafe(options.event)});
}

bool IsValidFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace fotarel

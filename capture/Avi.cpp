// SPDX-License-Identifier: GPL-3.0-or-later
// AVI from cameras: a RIFF file of the form "AVI " whose header list (LIST "hdrl") holds the
// recording time as text in an IDIT chunk ("SUN OCT 19 12:34:56 2008\n", or a camera's own
// form), and, from some cameras, the Exif in a stream's data (LIST "strl", chunk "strd"
// beginning with "AVIF", then 4 bytes, then a TIFF directory without a header, little-endian,
// its offsets counted from where it begins). The media (LIST "movi") follows the header list,
// so the walk stops there.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

constexpr std::size_t kDateMax = 64;  // an IDIT's text; the date needs 24 characters

// Reads the text of an AVI date a piece at a time.
class DateText {
 public:
  explicit DateText(std::string_view text) : text_(text) {}
  bool Number(int& value, std::size_t maxDigits) {
    std::size_t n = 0;
    value = 0;
    for (; n < maxDigits && at_ < text_.size() && std::isdigit(Peek()); ++n, ++at_)
      value = value * 10 + (text_[at_] - '0');
    return n > 0;
  }
  void Spaces() {
    while (at_ < text_.size() && std::isspace(Peek())) ++at_;
  }
  bool Take(std::string_view any) {
    if (at_ >= text_.size() || any.find(text_[at_]) == std::string_view::npos) return false;
    ++at_;
    return true;
  }
  std::string_view Word() {
    Spaces();
    const std::size_t from = at_;
    while (at_ < text_.size() && !std::isspace(Peek())) ++at_;
    return text_.substr(from, at_ - from);
  }

 private:
  unsigned char Peek() const { return static_cast<unsigned char>(text_[at_]); }
  std::string_view text_;
  std::size_t at_ = 0;
};

int MonthOf(std::string_view name) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  if (name.size() != 3) return 0;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = std::find(std::begin(kMonths), std::end(kMonths), lower);
  return it == std::end(kMonths) ? 0 : static_cast<int>(it - std::begin(kMonths)) + 1;
}

std::string Formatted(int year, int month, int day, int hour, int minute, int second) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return text;
}

// The standard form, "WWW MMM DD HH:MM:SS YYYY".
std::string NamedMonthDate(std::string_view text) {
  DateText t(text);
  t.Word();  // the day of the week
  const int month = MonthOf(t.Word());
  int day, hour, minute, second, year;
  t.Spaces();
  if (month == 0 || !t.Number(day, 2)) return {};
  t.Spaces();
  if (!t.Number(hour, 2) || !t.Take(":") || !t.Number(minute, 2) || !t.Take(":") ||
      !t.Number(second, 2))
    return {};
  t.Spaces();
  if (!t.Number(year, 4)) return {};
  return Formatted(year, month, day, hour, minute, second);
}

// Numbers: "2002-12-16  15:35:01" (Konica), "2001:11:10 09:52:20", and Casio's
// "2005/11/28/ 09:19" and "2001/ 1/27  1:42PM", which keep no seconds.
std::string NumericDate(std::string_view text) {
  DateText t(text);
  int year, month, day, hour, minute, second = 0;
  if (!t.Number(year, 4) || !t.Take("-/:")) return {};
  t.Spaces();
  if (!t.Number(month, 2) || !t.Take("-/:")) return {};
  t.Spaces();
  if (!t.Number(day, 2)) return {};
  t.Take("/");
  t.Spaces();
  if (!t.Number(hour, 2) || !t.Take(":")) return {};
  t.Spaces();
  if (!t.Number(minute, 2)) return {};
  if (t.Take(":") && !t.Number(second, 2)) return {};
  t.Spaces();
  // 12-hour clocks count 12:xxAM, 1AM, ..., 11AM, 12:xxPM, 1PM, ..., 11PM: twelve is the
  // first hour of its half of the day.
  if (t.Take("Pp")) {
    if (hour < 12) hour += 12;
  } else if (t.Take("Aa") && hour == 12) {
    hour = 0;
  }
  return Formatted(year, month, day, hour, minute, second);
}

std::string IditDate(BoundedReader& reader, const RiffChunk& chunk) {
  const auto n =
      static_cast<std::size_t>(std::min<std::uint64_t>(chunk.end - chunk.data, kDateMax));
  const unsigned char* p = reader.Bytes(chunk.data, n, chunk.end);
  if (!p) return {};
  const std::string_view text(reinterpret_cast<const char*>(p),
                              std::find(p, p + n, 0) - p);  // a zero may end it
  std::string date = NamedMonthDate(text);
  if (date.empty()) date = NumericDate(text);
  return IsDate(date) ? date : std::string();
}

bool IsList(BoundedReader& reader, const RiffChunk& chunk, const char (&type)[5]) {
  if (chunk.type != FourCc("LIST")) return false;
  const unsigned char* p = reader.Bytes(chunk.data, 4, chunk.end);
  return p && std::memcmp(p, type, 4) == 0;
}

// Calls onChunk for each chunk of the list, until it returns false.
template <class OnChunk>
void ForEachInList(BoundedReader& reader, const RiffChunk& list, OnChunk onChunk) {
  for (std::uint64_t at = list.data + 4;;) {
    const auto chunk = ReadRiffChunk(reader, at, list.end);
    if (!chunk || !onChunk(*chunk)) return;
    at = chunk->next;
  }
}

struct AviTimes {
  std::string idit;
  ExifTags tags;
};

// A stream's data chunk of the AVIF kind: the camera's Exif.
void ReadStreamData(BoundedReader& reader, const RiffChunk& strd, ExifTags& tags) {
  const unsigned char* p = reader.Bytes(strd.data, 4, strd.end);
  if (!p || std::memcmp(p, "AVIF", 4) != 0 || strd.end - strd.data < 8) return;
  reader.bigEndian = false;
  ReadTiffDirectories(reader, strd.data + 8, strd.data + 8, strd.end, tags);
}

void ReadHeaderList(BoundedReader& reader, const RiffChunk& hdrl, AviTimes& times) {
  ForEachInList(reader, hdrl, [&](const RiffChunk& chunk) {
    if (chunk.type == FourCc("IDIT") && times.idit.empty()) times.idit = IditDate(reader, chunk);
    if (IsList(reader, chunk, "strl")) {
      ForEachInList(reader, chunk, [&](const RiffChunk& inStream) {
        if (inStream.type == FourCc("strd")) ReadStreamData(reader, inStream, times.tags);
        return true;
      });
    }
    return true;
  });
}

}  // namespace

// The camera's Exif wins over the IDIT text, which has no sub-seconds and no model.
void ReadAvi(BoundedReader& reader, CaptureTime& time) {
  time.format = "AVI";
  const std::uint64_t riffEnd = RiffEnd(reader);
  AviTimes times;
  for (std::uint64_t at = 12;;) {
    const auto chunk = ReadRiffChunk(reader, at, riffEnd);
    if (!chunk || IsList(reader, *chunk, "movi")) break;
    if (chunk->type == FourCc("IDIT") && times.idit.empty()) times.idit = IditDate(reader, *chunk);
    if (IsList(reader, *chunk, "hdrl")) ReadHeaderList(reader, *chunk, times);
    at = chunk->next;
  }
  if (TakeExifTime(times.tags, time) || times.idit.empty()) return;
  time.dateTime = times.idit;
  time.found = true;
}

}  // namespace fotarel::capture::detail

// SPDX-License-Identifier: GPL-3.0-or-later
// Sigma and Foveon X3F, little-endian throughout: "FOVb", the version and the header; the
// file's last 4 bytes point at the section directory, "SECd", its version, the count of
// sections and for each its offset, length and type. The properties section, "SECp" (version,
// count, character format 0 for UTF-16, a reserved field, the length in characters), lists
// pairs of name and value offsets into its characters; TIME is the capture time in decimal
// seconds since 1970, of the camera's clock as exiftool reads it, and CAMMODEL the model.
// Cameras from the DP1 on also keep a JPEG preview with the camera's Exif ("SECi", version
// 2.0, type 2, format 18, then the JPEG 28 bytes on), which wins.
#include <algorithm>
#include <cstring>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

constexpr std::size_t kCharsMax = 64;  // a value read: the time needs 10 digits

struct X3fTimes {
  std::string time, model;
};

// The UTF-16 text at `at` up to its zero, kCharsMax characters at most; the characters past
// ASCII, which neither a number nor a model holds, end it too.
std::string Chars(BoundedReader& reader, std::uint64_t at, std::uint64_t end) {
  std::string text;
  for (; text.size() < kCharsMax; at += 2) {
    const unsigned char* p = reader.Bytes(at, 2, end);
    if (!p) return {};
    const std::uint16_t c = Le16(p);
    if (c == 0 || c >= 0x80) break;
    text += static_cast<char>(c);
  }
  return text;
}

void ReadProperties(BoundedReader& reader, std::uint64_t begin, std::uint64_t end,
                    X3fTimes& times) {
  const unsigned char* h = reader.Bytes(begin, 24, end);
  if (!h || std::memcmp(h, "SECp", 4) != 0 || Le32(h + 12) != 0) return;
  const std::uint32_t count = Le32(h + 8);
  const std::uint64_t chars = begin + 24 + 8 * std::uint64_t{count};
  if (chars > end) return;
  const std::uint64_t charsEnd =
      std::min<std::uint64_t>(chars + 2 * std::uint64_t{Le32(h + 20)}, end);
  for (std::uint32_t i = 0; i < count && (times.time.empty() || times.model.empty()); ++i) {
    const unsigned char* pair = reader.Bytes(begin + 24 + 8 * std::uint64_t{i}, 8, end);
    if (!pair) return;
    const std::string name = Chars(reader, chars + 2 * std::uint64_t{Le32(pair)}, charsEnd);
    std::string* field = name == "TIME" ? &times.time : name == "CAMMODEL" ? &times.model : nullptr;
    if (field) *field = Chars(reader, chars + 2 * std::uint64_t{Le32(pair + 4)}, charsEnd);
  }
}

bool IsJpegPreview(BoundedReader& reader, std::uint64_t at, std::uint64_t end) {
  static constexpr unsigned char kHeader[] = {'S', 'E', 'C', 'i', 0,  0, 2, 0,
                                              2,   0,   0,   0,   18, 0, 0, 0};
  const unsigned char* p = reader.Bytes(at, sizeof kHeader, end);
  return p && std::memcmp(p, kHeader, sizeof kHeader) == 0;
}

// TIME's seconds as the calendar reading of the camera's clock.
bool TakePropertyTime(const X3fTimes& times, CaptureTime& time) {
  if (times.time.empty() || times.time.size() > 18 ||
      !std::all_of(times.time.begin(), times.time.end(),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const std::int64_t seconds = std::stoll(times.time);
  if (seconds == 0 || !CalendarText(seconds, time.dateTime)) return false;
  time.found = true;
  return true;
}

}  // namespace

void ReadX3f(BoundedReader& reader, CaptureTime& time) {
  time.format = "X3F";
  const std::uint64_t size = reader.size();
  const unsigned char* pointer = size >= 4 ? reader.Bytes(size - 4, 4) : nullptr;
  if (!pointer) return;
  const std::uint64_t directory = Le32(pointer);
  const unsigned char* d = reader.Bytes(directory, 12);
  if (!d || std::memcmp(d, "SECd", 4) != 0) return;
  X3fTimes times;
  ExifTags tags;
  const std::uint32_t count = Le32(d + 8);
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* e = reader.Bytes(directory + 12 + 12 * std::uint64_t{i}, 12);
    if (!e) break;
    const std::uint64_t at = Le32(e), length = Le32(e + 4);
    if (at > size || length > size - at) continue;
    if (std::memcmp(e + 8, "PROP", 4) == 0) ReadProperties(reader, at, at + length, times);
    if (std::memcmp(e + 8, "IMA2", 4) == 0 && !HasExifDate(tags) &&
        IsJpegPreview(reader, at, at + length))
      ReadJpegExif(reader, at + 28, at + length, tags);
  }
  if (TakeExifTime(tags, time)) return;
  if (time.model.empty()) time.model = times.model.substr(0, times.model.find_last_not_of(' ') + 1);
  TakePropertyTime(times, time);
}

}  // namespace fotarel::capture::detail

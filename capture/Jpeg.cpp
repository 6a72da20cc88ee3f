// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG, and the RAF files whose header points at an embedded JPEG.
#include <algorithm>
#include <cstring>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kExifId = "Exif\0\0"sv;
constexpr std::string_view kXmpId = "http://ns.adobe.com/xap/1.0/\0"sv;

// Calls onSegment(marker, body, bodyEnd) for each marker segment from the start of image to
// the start of scan, until it returns false. Any number of 0xFF fill bytes may come before a
// marker.
template <class OnSegment>
void ForEachSegment(BoundedReader& reader, std::uint64_t begin, std::uint64_t end,
                    OnSegment onSegment) {
  const unsigned char* soi = reader.Bytes(begin, 2, end);
  if (!soi || soi[0] != 0xFF || soi[1] != 0xD8) return;
  for (std::uint64_t at = begin + 2;;) {
    const unsigned char* m = reader.Bytes(at, 2, end);
    if (!m || m[0] != 0xFF) return;
    const unsigned char marker = m[1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      at += 2;
      continue;
    }
    const unsigned char* len = reader.Bytes(at + 2, 2, end);
    if (!len) return;
    const std::uint32_t length = Be16(len);
    if (length < 2) return;
    if (!onSegment(marker, at + 4, std::min(at + 2 + length, end))) return;
    at += 2 + length;
  }
}

bool Begins(BoundedReader& reader, std::uint64_t at, std::uint64_t end, std::string_view id) {
  const unsigned char* p = reader.Bytes(at, id.size(), end);
  return p && std::memcmp(p, id.data(), id.size()) == 0;
}

}  // namespace

// The Exif is the first APP1 segment that begins with "Exif\0\0"; its TIFF block ends with the
// segment. Only when it holds no date does the walk go on to the XMP's APP1 segment.
void ReadJpegExif(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags) {
  bool exifRead = false;
  std::uint64_t xmpBegin = 0, xmpEnd = 0;
  ForEachSegment(reader, begin, end,
                 [&](unsigned char marker, std::uint64_t body, std::uint64_t bodyEnd) {
                   if (marker != 0xE1) return true;
                   if (!exifRead && Begins(reader, body, bodyEnd, kExifId)) {
                     ReadTiffBlock(reader, body + kExifId.size(), bodyEnd, tags);
                     exifRead = true;
                   } else if (xmpEnd == 0 && Begins(reader, body, bodyEnd, kXmpId)) {
                     xmpBegin = body + kXmpId.size();
                     xmpEnd = bodyEnd;
                   }
                   return !exifRead || (!HasExifDate(tags) && xmpEnd == 0);
                 });
  if (xmpEnd != 0) ReadXmpPacket(reader, xmpBegin, xmpEnd, tags);
}

void ReadJpeg(BoundedReader& reader, CaptureTime& time) {
  time.format = "JPEG";
  ExifTags tags;
  ReadJpegExif(reader, 0, reader.size(), tags);
  TakeExifTime(tags, time);
}

// A RAF header: "FUJIFILMCCD-RAW ", then at byte 84 the offset and at 88 the length of a
// whole JPEG (big-endian) whose Exif holds the camera's tags.
void ReadRaf(BoundedReader& reader, CaptureTime& time) {
  time.format = "RAF";
  const unsigned char* pointer = reader.Bytes(84, 8);
  if (!pointer) return;
  const std::uint64_t jpeg = Be32(pointer);
  ExifTags tags;
  ReadJpegExif(reader, jpeg, jpeg + Be32(pointer + 4), tags);
  TakeExifTime(tags, time);
}

}  // namespace fotarel::capture::detail

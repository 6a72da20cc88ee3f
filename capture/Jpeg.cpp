// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG, and the RAF files whose header points at an embedded JPEG.
#include <cstring>
#include <optional>

#include "ExifWalk.h"
#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kXmpId = "http://ns.adobe.com/xap/1.0/\0"sv;
constexpr std::string_view kPhotoshopId = "Photoshop 3.0\0"sv;

// One IPTC dataset: 0x1C, record, dataset, a 2-byte length; the value follows.
void ReadIptcRecord(BoundedReader& reader, std::uint64_t at, std::uint64_t end, ExifTags& tags) {
  constexpr std::size_t kValueMax = 16;  // "HHMMSS+HHMM" and "CCYYMMDD" are 11 and 8
  while (const unsigned char* h = reader.Bytes(at, 5, end)) {
    if (h[0] != 0x1C) return;
    const std::uint16_t size = Be16(h + 3);
    if (size & 0x8000) return;  // an extended length: no date is that long
    const std::uint64_t value = at + 5;
    if (size > end - value) return;
    std::string* field = h[1] != 2 ? nullptr : h[2] == 55 ? &tags.iptcDate
                                           : h[2] == 60   ? &tags.iptcTime
                                                          : nullptr;
    if (field && field->empty() && size <= kValueMax) {
      if (const unsigned char* p = reader.Bytes(value, size, end))
        field->assign(reinterpret_cast<const char*>(p), size);
    }
    at = value + size;
  }
}

}  // namespace

// Photoshop's image resources: "8BIM", a 2-byte id, a Pascal name padded to an even length,
// a 4-byte size and the data, padded to an even length. Resource 0x0404 is the IPTC record.
void ReadPhotoshopIptc(BoundedReader& reader, std::uint64_t begin, std::uint64_t end,
                       ExifTags& tags) {
  for (std::uint64_t at = begin;;) {
    const unsigned char* h = reader.Bytes(at, 7, end);
    if (!h || std::memcmp(h, "8BIM", 4) != 0) return;
    const std::uint16_t id = Be16(h + 4);
    const std::uint64_t name = (1 + std::uint64_t{h[6]} + 1) & ~std::uint64_t{1};
    if (name > end - at - 6) return;
    const unsigned char* sizeBytes = reader.Bytes(at + 6 + name, 4, end);
    if (!sizeBytes) return;
    const std::uint64_t data = at + 6 + name + 4, size = Be32(sizeBytes);
    if (size > end - data) return;
    if (id == 0x0404) return ReadIptcRecord(reader, data, data + size, tags);
    at = data + size + (size & 1);
  }
}

// The Exif is the first Exif segment; its TIFF block ends with the segment. Only when it holds
// no date does the walk go on to the XMP's APP1 segment.
void ReadJpegExif(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags) {
  bool exifRead = false;
  std::optional<exif::Segment> xmp, photoshop;
  exif::WalkJpeg(reader, begin, end, exif::OnCut::Stop, [&](const exif::Segment& s) {
    const auto block = exifRead ? std::nullopt : exif::ExifBlock(reader, s);
    if (block) {
      ReadTiffBlock(reader, *block, s.end, tags);
      exifRead = true;
    } else if (!xmp && s.marker == 0xE1 && exif::Begins(reader, s, kXmpId)) {
      xmp = s;
    } else if (!photoshop && s.marker == 0xED && exif::Begins(reader, s, kPhotoshopId)) {
      photoshop = s;
    }
    return !exifRead || !HasExifDate(tags);
  });
  if (HasExifDate(tags)) return;
  if (xmp) ReadXmpPacket(reader, xmp->body + kXmpId.size(), xmp->end, tags);
  if (photoshop) ReadPhotoshopIptc(reader, photoshop->body + kPhotoshopId.size(), photoshop->end, tags);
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

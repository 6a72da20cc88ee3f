// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG, and the RAF files whose header points at an embedded JPEG.
#include <optional>

#include "ExifWalk.h"
#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kXmpId = "http://ns.adobe.com/xap/1.0/\0"sv;

}  // namespace

// The Exif is the first Exif segment; its TIFF block ends with the segment. Only when it holds
// no date does the walk go on to the XMP's APP1 segment.
void ReadJpegExif(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags) {
  bool exifRead = false;
  std::optional<exif::Segment> xmp;
  exif::WalkJpeg(reader, begin, end, exif::OnCut::Stop, [&](const exif::Segment& s) {
    const auto block = exifRead ? std::nullopt : exif::ExifBlock(reader, s);
    if (block) {
      ReadTiffBlock(reader, *block, s.end, tags);
      exifRead = true;
    } else if (!xmp && s.marker == 0xE1 && exif::Begins(reader, s, kXmpId)) {
      xmp = s;
    }
    return !exifRead || (!HasExifDate(tags) && !xmp);
  });
  if (xmp) ReadXmpPacket(reader, xmp->body + kXmpId.size(), xmp->end, tags);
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

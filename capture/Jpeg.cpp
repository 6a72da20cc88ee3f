// JPEG, and the RAF files whose header points at an embedded JPEG.
#include <algorithm>
#include <cstring>

#include "Formats.h"

namespace fotarel::capture::detail {

// The marker segments from the start of image to the start of scan; the Exif is the first
// APP1 segment that begins with "Exif\0\0" (an XMP APP1 begins otherwise). The TIFF block
// ends with its segment.
void ReadJpegExif(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags) {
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
    if (marker == 0xE1 && length >= 8) {
      const unsigned char* id = reader.Bytes(at + 4, 6, end);
      if (id && std::memcmp(id, "Exif\0\0", 6) == 0) {
        ReadTiffBlock(reader, at + 10, std::min(at + 2 + length, end), tags);
        return;
      }
    }
    at += 2 + length;
  }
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

// WebP: a RIFF file ("RIFF", size, "WEBP") whose EXIF chunk holds the Exif block, with or
// without the "Exif\0\0" of a JPEG's APP1 before it. A chunk is a 4-byte type, a
// little-endian 4-byte size and the data, padded to an even length.
#include <algorithm>
#include <cstring>

#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace

void ReadRiff(BoundedReader& reader, CaptureTime& time) {
  time.format = "WEBP";
  const unsigned char* header = reader.Bytes(0, 12);
  // A file cut short still has its whole chunks before the cut.
  const std::uint64_t riffEnd =
      std::min<std::uint64_t>(8 + std::uint64_t{Le32(header + 4)}, reader.size());
  ExifTags tags;
  for (std::uint64_t at = 12;;) {
    const unsigned char* chunk = reader.Bytes(at, 8, riffEnd);
    if (!chunk) break;
    const bool exif = std::memcmp(chunk, "EXIF", 4) == 0;
    const std::uint64_t data = at + 8, size = Le32(chunk + 4);
    if (size > riffEnd - data) break;
    if (exif) {
      ReadExifBlock(reader, data, data + size, tags);
      break;
    }
    at = data + size + (size & 1);
  }
  TakeExifTime(tags, time);
}

}  // namespace fotarel::capture::detail

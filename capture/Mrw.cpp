// SPDX-License-Identifier: GPL-3.0-or-later
// Minolta and Konica Minolta MRW: "\0MRM", the big-endian size of the blocks that follow, then
// the blocks, each a 4-byte name, a big-endian 4-byte size and its data: PRD (the sensor), TTW
// (a TIFF block, IFD0 and the Exif IFD, its offsets from the block's data), WBG, RIF and PAD
// padding. The raw image follows the blocks.
#include <algorithm>
#include <cstring>

#include "Formats.h"

namespace fotarel::capture::detail {

void ReadMrw(BoundedReader& reader, CaptureTime& time) {
  time.format = "MRW";
  const unsigned char* header = reader.Bytes(0, 8);
  if (!header) return;
  const std::uint64_t blocksEnd =
      std::min<std::uint64_t>(8 + std::uint64_t{Be32(header + 4)}, reader.size());
  ExifTags tags;
  for (std::uint64_t at = 8;;) {
    const unsigned char* block = reader.Bytes(at, 8, blocksEnd);
    if (!block) break;
    const std::uint64_t data = at + 8;
    // A block cut short by the file's end is read as far as it goes.
    const std::uint64_t end = std::min<std::uint64_t>(data + Be32(block + 4), blocksEnd);
    if (std::memcmp(block, "\0TTW", 4) == 0) {
      ReadTiffBlock(reader, data, end, tags);
      break;
    }
    at = end;
  }
  TakeExifTime(tags, time);
}

}  // namespace fotarel::capture::detail

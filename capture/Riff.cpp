// SPDX-License-Identifier: GPL-3.0-or-later
// RIFF files and WebP: a RIFF file ("RIFF", size, form type) is a list of chunks. A WebP
// ("WEBP") keeps the Exif block in its EXIF chunk, with or without the "Exif\0\0" of a JPEG's
// APP1 before it, and its XMP in the "XMP " chunk.
#include <algorithm>

#include "Formats.h"

namespace fotarel::capture::detail {

std::optional<RiffChunk> ReadRiffChunk(BoundedReader& reader, std::uint64_t at,
                                       std::uint64_t parentEnd) {
  const unsigned char* header = reader.Bytes(at, 8, parentEnd);
  if (!header) return std::nullopt;
  RiffChunk chunk;
  chunk.type = Be32(header);
  chunk.data = at + 8;
  const std::uint64_t size = Le32(header + 4);
  if (size > parentEnd - chunk.data) return std::nullopt;
  chunk.end = chunk.data + size;
  chunk.next = chunk.end + (size & 1);
  return chunk;
}

std::uint64_t RiffEnd(BoundedReader& reader) {
  const unsigned char* header = reader.Bytes(0, 8);
  return header ? std::min<std::uint64_t>(8 + std::uint64_t{Le32(header + 4)}, reader.size()) : 0;
}

void ReadRiff(BoundedReader& reader, CaptureTime& time) {
  time.format = "WEBP";
  const std::uint64_t riffEnd = RiffEnd(reader);
  ExifTags tags;
  std::optional<RiffChunk> xmp;
  for (std::uint64_t at = 12;;) {
    const auto chunk = ReadRiffChunk(reader, at, riffEnd);
    if (!chunk) break;
    if (chunk->type == FourCc("EXIF")) {
      ReadExifBlock(reader, chunk->data, chunk->end, tags);
      if (HasExifDate(tags)) break;
    }
    if (chunk->type == FourCc("XMP ") && !xmp) xmp = chunk;
    at = chunk->next;
  }
  if (xmp) ReadXmpPacket(reader, xmp->data, xmp->end, tags);
  TakeExifTime(tags, time);
}

}  // namespace fotarel::capture::detail

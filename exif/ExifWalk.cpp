// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExifWalk.h"

#include <cstring>

namespace fotarel::exif {

bool Begins(BoundedReader& reader, const Segment& segment, std::string_view id) {
  const unsigned char* p = reader.Bytes(segment.body, id.size(), segment.end);
  return p && std::memcmp(p, id.data(), id.size()) == 0;
}

std::optional<std::uint64_t> ExifBlock(BoundedReader& reader, const Segment& segment) {
  constexpr std::string_view kExifId{"Exif\0\0", 6};
  if (segment.marker != 0xE1 || !Begins(reader, segment, kExifId)) return std::nullopt;
  return segment.body + kExifId.size();
}

const unsigned char* Fetch(BoundedReader& reader, std::uint64_t at, std::size_t n,
                           std::uint64_t end, OnCut onCut, const char* what) {
  return onCut == OnCut::Throw ? reader.Need(at, n, what, end) : reader.Bytes(at, n, end);
}

std::optional<std::uint64_t> ReadTiffHeader(BoundedReader& reader, std::uint64_t base,
                                            std::uint64_t end, OnCut onCut) {
  const unsigned char* header = Fetch(reader, base, 8, end, onCut, "the TIFF header");
  if (!header) return std::nullopt;
  reader.bigEndian = header[0] == 'M' && header[1] == 'M';
  return base + reader.U32(header + 4);
}

}  // namespace fotarel::exif

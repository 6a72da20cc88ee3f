// SPDX-License-Identifier: GPL-3.0-or-later
// The one walk of a JPEG's marker segments and of a TIFF block's directories, under the
// window's TExif and under the reader of every format: every byte goes through the bounded
// reader, and every range is checked against its part before it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "BoundedReader.h"

namespace fotarel::exif {

using platform::BoundedReader;
using platform::TiffEntry;

// What a walk does where the file, or the part walked, ends before bytes that must be there:
// throw ReadFailure (Cut), as TExif raises its error; or end quietly, keeping what was read,
// as the reader of every format does with a RAW file's head.
enum class OnCut { Throw, Stop };

// A marker segment: its marker and its body, [body, end), which ends no later than the walk.
struct Segment {
  unsigned char marker = 0;
  std::uint64_t body = 0, end = 0;
};

// Whether the segment's body begins with `id`.
bool Begins(BoundedReader& reader, const Segment& segment, std::string_view id);

// Where the TIFF block of an Exif segment begins: an APP1 segment whose body begins with
// "Exif\0\0" (an XMP packet's APP1 begins otherwise). None for any other segment.
std::optional<std::uint64_t> ExifBlock(BoundedReader& reader, const Segment& segment);

// The bytes [at, at + n) before `end`: as Need, or as Bytes (none) with OnCut::Stop.
const unsigned char* Fetch(BoundedReader& reader, std::uint64_t at, std::size_t n,
                           std::uint64_t end, OnCut onCut, const char* what);

// Calls onSegment(segment) for each marker segment of the JPEG at `begin`, from the start of
// image to the start of scan, until it returns false. Any number of 0xFF fill bytes may come
// before a marker. Bytes that are no start of image, a byte that is no marker, the start of
// scan and the end of image end the walk.
template <class OnSegment>
void WalkJpeg(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, OnCut onCut,
              OnSegment onSegment) {
  constexpr const char* kWhat = "the JPEG header";
  const unsigned char* soi = Fetch(reader, begin, 2, end, onCut, kWhat);
  if (!soi || soi[0] != 0xFF || soi[1] != 0xD8) return;
  for (std::uint64_t at = begin + 2;;) {
    const unsigned char* m = Fetch(reader, at, 2, end, onCut, kWhat);
    if (!m || m[0] != 0xFF) return;
    const unsigned char marker = m[1];
    if (marker == 0xFF) {  // a fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      at += 2;
      continue;
    }
    const unsigned char* len = Fetch(reader, at + 2, 2, end, onCut, kWhat);
    if (!len) return;
    // A length counts its own 2 bytes; one under 2 leads the walk back into the length field,
    // whose bytes are no marker, and so ends it.
    const std::uint32_t length = static_cast<std::uint32_t>(len[0] << 8 | len[1]);
    const std::uint64_t segmentEnd = at + 2 + length;
    if (!onSegment(Segment{marker, at + 4, segmentEnd < end ? segmentEnd : end})) return;
    at = segmentEnd;
  }
}

// The TIFF header of the block at `base`: sets the reader's byte order ("MM" big-endian, any
// other mark little-endian, as most writers use, so that a damaged mark leaves the rest
// readable) and gives where IFD0 stands. None when the block is cut before it ends (Stop).
std::optional<std::uint64_t> ReadTiffHeader(BoundedReader& reader, std::uint64_t base,
                                            std::uint64_t end, OnCut onCut);

// The directories a TIFF block's entries belong to.
enum class Ifd { Ifd0, Exif };

inline constexpr std::uint16_t kExifPointer = 0x8769;

// Calls onEntry(entry) for each entry of the directory at `directory`, as many as its count
// says. A directory cut short by `end` throws, or (Stop) ends after its last whole entry.
template <class OnEntry>
void WalkIfd(BoundedReader& reader, std::uint64_t directory, std::uint64_t end, OnCut onCut,
             const char* what, OnEntry onEntry) {
  try {
    reader.Walk(directory, what, onEntry, end);
  } catch (const platform::ReadFailure& failure) {
    if (onCut == OnCut::Throw || failure.kind() != platform::ReadFailure::Kind::Cut) throw;
  }
}

// Walks IFD0 at `ifd0`, then the Exif IFD that IFD0's Exif pointer (the last one there) places
// from `base`: onEntry(Ifd, entry) for each entry of both.
template <class OnEntry>
void WalkIfd0AndExif(BoundedReader& reader, std::uint64_t base, std::uint64_t ifd0,
                     std::uint64_t end, OnCut onCut, OnEntry onEntry) {
  std::uint32_t exif = 0;
  WalkIfd(reader, ifd0, end, onCut, "the main image directory", [&](const TiffEntry& e) {
    if (e.tag == kExifPointer) exif = reader.U32(e.field.data());
    onEntry(Ifd::Ifd0, e);
  });
  if (exif == 0) return;
  WalkIfd(reader, base + exif, end, onCut, "the Exif directory",
          [&](const TiffEntry& e) { onEntry(Ifd::Exif, e); });
}

}  // namespace fotarel::exif

// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF blocks, and the files that are one: TIFF itself and the RAW formats built on it (CR2,
// NEF, NRW, ARW, SR2, DNG, GPR, ORF, PEF, RW2, SRW, ERF, 3FR). They differ only in the magic
// number of the header; IFD0 stands wherever the header points, not always at 8.
#include <algorithm>
#include <cstring>

#include "ExifWalk.h"
#include "Formats.h"

namespace fotarel::capture::detail {

namespace {

using platform::TiffEntry;

constexpr std::uint16_t kModel = 0x0110;
constexpr std::uint16_t kXmp = 0x02BC;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kOffsetTimeOriginal = 0x9011;
constexpr std::uint16_t kOffsetTimeDigitized = 0x9012;
constexpr std::uint16_t kSubSecTimeOriginal = 0x9291;
constexpr std::uint16_t kSubSecTimeDigitized = 0x9292;
constexpr std::uint16_t kDngVersion = 0xC612;

// No text read here is longer: a date has 19 characters, a model a few dozen. A text that
// crosses the end of its block is none.
constexpr platform::TextRoom kTextRoom{0, 128};

// The date tags, wherever they stand: the Exif IFD, or IFD0 as TIFF/EP and some RAW formats
// keep them. A later directory's value replaces an earlier one's.
void TakeDateTag(BoundedReader& reader, const TiffEntry& e, std::uint64_t tiff, std::uint64_t end,
                 ExifTags& tags) {
  std::string* field = nullptr;
  switch (e.tag) {
    case kDateTimeOriginal:
      field = &tags.dateTimeOriginal;
      break;
    case kDateTimeDigitized:
      field = &tags.dateTimeDigitized;
      break;
    case kOffsetTimeOriginal:
      field = &tags.offsetOriginal;
      break;
    case kOffsetTimeDigitized:
      field = &tags.offsetDigitized;
      break;
    case kSubSecTimeOriginal:
      field = &tags.subSecOriginal;
      break;
    case kSubSecTimeDigitized:
      field = &tags.subSecDigitized;
      break;
    default:
      return;
  }
  std::string text(Trimmed(reader.Text(e, tiff, kTextRoom, end)));
  if (!text.empty()) *field = std::move(text);
}

}  // namespace

// A directory cut short by the block's end keeps the entries before the cut, and the walk goes
// on to the next.
void ReadTiffDirectories(BoundedReader& reader, std::uint64_t base, std::uint64_t ifd0,
                         std::uint64_t end, ExifTags& tags, FirstIfd first) {
  using exif::OnCut;
  if (first == FirstIfd::Exif) {
    exif::WalkIfd(reader, ifd0, end, OnCut::Stop, "the Exif directory",
                  [&](const TiffEntry& e) { TakeDateTag(reader, e, base, end, tags); });
    return;
  }
  std::uint64_t xmpAt = 0, xmpSize = 0;
  exif::WalkIfd0AndExif(reader, base, ifd0, end, OnCut::Stop,
                        [&](exif::Ifd ifd, const TiffEntry& e) {
                          if (ifd == exif::Ifd::Exif)
                            return TakeDateTag(reader, e, base, end, tags);
                          switch (e.tag) {
                            case kModel:
                              tags.model = Trimmed(reader.Text(e, base, kTextRoom, end));
                              break;
                            case kDngVersion:
                              tags.dng = true;
                              break;
                            case kXmp:  // bytes, at an offset however few
                              xmpAt = base + reader.U32(e.field.data());
                              xmpSize = e.count;
                              break;
                            default:
                              TakeDateTag(reader, e, base, end, tags);
                              break;
                          }
                        });
  if (xmpSize > 4) ReadXmpPacket(reader, xmpAt, std::min(xmpAt + xmpSize, end), tags);
}

void ReadTiffBlock(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags,
                   FirstIfd first) {
  if (const auto ifd0 = exif::ReadTiffHeader(reader, begin, end, exif::OnCut::Stop))
    ReadTiffDirectories(reader, begin, *ifd0, end, tags, first);
}

void ReadExifBlock(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags) {
  const unsigned char* p = reader.Bytes(begin, 6, end);
  if (p && std::memcmp(p, "Exif\0\0", 6) == 0) begin += 6;
  ReadTiffBlock(reader, begin, end, tags);
}

void ReadTiffFile(BoundedReader& reader, CaptureTime& time) {
  std::string magic(reinterpret_cast<const char*>(reader.Bytes(0, 4)), 4);  // seen by the caller
  const unsigned char* mark = reader.Bytes(8, 2);
  const bool cr2 = mark && std::memcmp(mark, "CR", 2) == 0;
  ExifTags tags;
  ReadTiffBlock(reader, 0, reader.size(), tags);
  if (magic == "IIRO" || magic == "IIRS" || magic == "MMOR") {
    time.format = "ORF";
  } else if (magic == std::string_view("IIU\0", 4)) {
    time.format = "RW2";
  } else {
    time.format = cr2 ? "CR2" : tags.dng ? "DNG" : "TIFF";
  }
  TakeExifTime(tags, time);
}

}  // namespace fotarel::capture::detail

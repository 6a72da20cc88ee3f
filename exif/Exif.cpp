// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exif.h"

#include <cerrno>
#include <cstring>

#include "BoundedReader.h"
#include "System.h"

namespace fotarel {

namespace {

constexpr std::uint16_t kImageDescription = 0x010E;
constexpr std::uint16_t kMake = 0x010F;
constexpr std::uint16_t kModel = 0x0110;
constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kDateTime = 0x0132;
constexpr std::uint16_t kRightsNotice = 0x8298;
constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kUserComment = 0x9286;

// No Exif text is longer than the segment that holds it, whose length field gives at most
// 64 KiB; the stored count (up to 4 GiB) bounds nothing. A text that starts outside the
// segment, as in a file whose length field is damaged, gets the same 64 KiB at most.
constexpr std::uint64_t kMaxText = 64 * 1024;

using platform::BoundedReader;
using platform::TiffEntry;

}  // namespace

const char* OrientationTexts(std::uint32_t value) {
  static constexpr const char* kTexts[] = {"Normal",
                                           "Mirrored",
                                           "Rotated 180",
                                           "Rotated 180, mirrored",
                                           "Rotated 90 left, mirrored",
                                           "Rotated 90 right",
                                           "Rotated 90 right, mirrored",
                                           "Rotated 90 left"};
  return value >= 1 && value <= 8 ? kTexts[value - 1] : "Unknown";
}

void TExif::Clear() {
  ImageDescription_.clear();
  Make_.clear();
  Model_.clear();
  Orientation_ = 1;
  OrientationText_ = OrientationTexts(1);
  RightsNotice_.clear();
  HasExif_ = false;
  DateTime_.clear();
  DateTimeOriginal_.clear();
  DateTimeDigitized_.clear();
  UserComment_.clear();
  ExifIFDOffset_ = 0;
}

void TExif::ReadFromFile(const std::string& path) {
  platform::ReadOnlyFile file;
  switch (file.Open(path)) {
    case platform::ReadOnlyFile::OpenResult::Opened:
      break;
    case platform::ReadOnlyFile::OpenResult::Missing:
    case platform::ReadOnlyFile::OpenResult::NotRegular:
      return;
    case platform::ReadOnlyFile::OpenResult::Failed: {
      // Gone or not a file (a socket refuses the open): nothing to read. Anything else is
      // the system refusing this file.
      const platform::FileStatus status = platform::StatFile(path);
      if (status.exists ? !status.regular : status.error == ENOENT || status.error == ENOTDIR)
        return;
      Clear();
      throw ExifReadError("cannot open " + path + ": " + platform::ErrorText(file.error()),
                          file.error());
    }
  }
  ReadFromFile(file, path);
}

void TExif::ReadFromFile(platform::ReadOnlyFile& file, const std::string& path) {
  Clear();
  // Every byte of the file goes through the bounded reader, which checks each range against
  // the file's size without wrapping; its failures carry no path, which is added here.
  BoundedReader reader(file);
  try {
    platform::TextRoom room{0, kMaxText};
    const std::uint64_t tiff = FindExifSegment(reader, room.segmentEnd);
    if (tiff == 0) return;
    HasExif_ = true;
    const unsigned char* header = reader.Need(tiff, 8, "the TIFF header");
    // Any byte-order mark other than "MM" reads as "II", the order most writers use: a
    // damaged mark leaves the rest of the header, and the date in it, readable.
    reader.bigEndian = std::memcmp(header, "MM", 2) == 0;
    ReadIfd0(reader, tiff, tiff + reader.U32(header + 4), room);
    if (ExifIFDOffset_ != 0) ReadExifIfd(reader, tiff, tiff + ExifIFDOffset_, room);
  } catch (const platform::ReadFailure& failure) {
    const bool system = failure.kind() == platform::ReadFailure::Kind::System;
    throw ExifReadError(path + ": " + failure.what(), system ? failure.error() : 0);
  }
}

// Walks the marker segments from the start of image to the start of scan. Returns the file
// offset of the TIFF header inside the Exif APP1 segment, or 0 when there is none, and where
// that segment ends.
std::uint64_t TExif::FindExifSegment(BoundedReader& reader, std::uint64_t& segmentEnd) {
  const unsigned char* soi = reader.Need(0, 2, "the start-of-image marker");
  if (soi[0] != 0xFF || soi[1] != 0xD8) return 0;
  for (std::uint64_t at = 2;;) {
    const unsigned char* m = reader.Need(at, 2, "the JPEG header");
    if (m[0] != 0xFF) return 0;
    if (m[1] == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (m[1] == 0xDA || m[1] == 0xD9) return 0;
    if (m[1] == 0x01 || (m[1] >= 0xD0 && m[1] <= 0xD8)) {  // markers without a length
      at += 2;
      continue;
    }
    const unsigned char* len = reader.Need(at + 2, 2, "the JPEG header");
    const std::uint32_t length = static_cast<std::uint32_t>(len[0] << 8 | len[1]);
    if (length < 2) return 0;
    if (m[1] == 0xE1 && length >= 8) {
      const unsigned char* id = reader.Need(at + 4, 6, "the Exif segment");
      if (std::memcmp(id, "Exif\0\0", 6) == 0) {
        segmentEnd = at + 2 + length;
        return at + 10;
      }
    }
    at += 2 + length;
  }
}

void TExif::ReadIfd0(BoundedReader& reader, std::uint64_t tiff, std::uint64_t directory,
                     const platform::TextRoom& room) {
  reader.Walk(directory, "the main image directory", [&](const TiffEntry& e) {
    switch (e.tag) {
      case kImageDescription: ImageDescription_ = reader.Text(e, tiff, room); break;
      case kMake: Make_ = reader.Text(e, tiff, room); break;
      case kModel: Model_ = reader.Text(e, tiff, room); break;
      case kDateTime: DateTime_ = reader.Text(e, tiff, room); break;
      case kRightsNotice: RightsNotice_ = reader.Text(e, tiff, room); break;
      case kExifPointer: ExifIFDOffset_ = reader.U32(e.field.data()); break;
      case kOrientation: {
        // A SHORT, left-justified in the field; the other half is padding and counts, so
        // that a field that is no valid SHORT reads as no known orientation.
        const std::uint32_t value = static_cast<std::uint32_t>(reader.U16(&e.field[2])) << 16 |
                                    reader.U16(&e.field[0]);
        Orientation_ = static_cast<std::uint8_t>(value & 0xFF);
        OrientationText_ = OrientationTexts(value);
        break;
      }
      default: break;
    }
  });
}

void TExif::ReadExifIfd(BoundedReader& reader, std::uint64_t tiff, std::uint64_t directory,
                        const platform::TextRoom& room) {
  reader.Walk(directory, "the Exif directory", [&](const TiffEntry& e) {
    switch (e.tag) {
      case kDateTimeOriginal: DateTimeOriginal_ = reader.Text(e, tiff, room); break;
      case kDateTimeDigitized: DateTimeDigitized_ = reader.Text(e, tiff, room); break;
      case kUserComment: UserComment_ = reader.Text(e, tiff, room); break;
      default: break;
    }
  });
}

}  // namespace fotarel

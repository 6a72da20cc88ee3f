// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exif.h"

#include <cerrno>
#include <cstring>

#include "BoundedReader.h"
#include "ExifWalk.h"
#include "System.h"

namespace fotarel {

namespace {

constexpr std::uint16_t kImageDescription = 0x010E;
constexpr std::uint16_t kMake = 0x010F;
constexpr std::uint16_t kModel = 0x0110;
constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kDateTime = 0x0132;
constexpr std::uint16_t kRightsNotice = 0x8298;
constexpr std::uint16_t kExifPointer = exif::kExifPointer;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kUserComment = 0x9286;
constexpr std::uint16_t kSubSecTimeOriginal = 0x9291;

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
  SubSecTimeOriginal_.clear();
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
    // The Exif is the first APP1 segment that begins with its identifier; its texts may run
    // to the segment's end.
    platform::TextRoom room{0, kMaxText};
    std::uint64_t tiff = 0;
    exif::WalkJpeg(reader, 0, BoundedReader::kNoEnd, exif::OnCut::Throw,
                   [&](const exif::Segment& s) {
                     const auto block = exif::ExifBlock(reader, s);
                     if (!block) return true;
                     tiff = *block;
                     room.segmentEnd = s.end;
                     return false;
                   });
    if (tiff == 0) return;
    HasExif_ = true;
    const std::uint64_t ifd0 =
        *exif::ReadTiffHeader(reader, tiff, BoundedReader::kNoEnd, exif::OnCut::Throw);
    exif::WalkIfd0AndExif(reader, tiff, ifd0, BoundedReader::kNoEnd, exif::OnCut::Throw,
                          [&](exif::Ifd ifd, const TiffEntry& e) {
                            if (ifd == exif::Ifd::Ifd0) TakeIfd0Entry(reader, e, tiff, room);
                            if (ifd == exif::Ifd::Exif) TakeExifEntry(reader, e, tiff, room);
                          });
  } catch (const platform::ReadFailure& failure) {
    const bool system = failure.kind() == platform::ReadFailure::Kind::System;
    throw ExifReadError(path + ": " + failure.what(), system ? failure.error() : 0);
  }
}

void TExif::TakeIfd0Entry(BoundedReader& reader, const TiffEntry& e, std::uint64_t tiff,
                          const platform::TextRoom& room) {
  switch (e.tag) {
    case kImageDescription:
      ImageDescription_ = reader.Text(e, tiff, room);
      break;
    case kMake:
      Make_ = reader.Text(e, tiff, room);
      break;
    case kModel:
      Model_ = reader.Text(e, tiff, room);
      break;
    case kDateTime:
      DateTime_ = reader.Text(e, tiff, room);
      break;
    case kRightsNotice:
      RightsNotice_ = reader.Text(e, tiff, room);
      break;
    case kExifPointer:
      ExifIFDOffset_ = reader.U32(e.field.data());
      break;
    case kOrientation: {
      // A SHORT, left-justified in the field; the other half is padding and counts, so that a
      // field that is no valid SHORT reads as no known orientation.
      const std::uint32_t value =
          static_cast<std::uint32_t>(reader.U16(&e.field[2])) << 16 | reader.U16(&e.field[0]);
      Orientation_ = static_cast<std::uint8_t>(value & 0xFF);
      OrientationText_ = OrientationTexts(value);
      break;
    }
    default:
      break;
  }
}

void TExif::TakeExifEntry(BoundedReader& reader, const TiffEntry& e, std::uint64_t tiff,
                          const platform::TextRoom& room) {
  switch (e.tag) {
    case kDateTimeOriginal:
      DateTimeOriginal_ = reader.Text(e, tiff, room);
      break;
    case kDateTimeDigitized:
      DateTimeDigitized_ = reader.Text(e, tiff, room);
      break;
    case kUserComment:
      UserComment_ = reader.Text(e, tiff, room);
      break;
    case kSubSecTimeOriginal:
      SubSecTimeOriginal_ = reader.Text(e, tiff, room);
      break;
    default:
      break;
  }
}

}  // namespace fotarel

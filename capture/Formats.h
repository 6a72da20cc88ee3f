// What the readers of the container families share: the Exif tags they look for, the TIFF
// walk that every family ends in, and one entry point per family.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "BoundedReader.h"
#include "Capture.h"

namespace fotarel::capture::detail {

using platform::BoundedReader;

// The entries of one Exif structure that bear on the capture time, as stored.
struct ExifTags {
  std::string dateTimeOriginal, subSecOriginal, offsetOriginal;     // 0x9003, 0x9291, 0x9011
  std::string dateTimeDigitized, subSecDigitized, offsetDigitized;  // 0x9004, 0x9292, 0x9012
  std::string model;                                                // 0x0110
  bool dng = false;                                                 // IFD0 holds DNGVersion
};

// Where the first directory of a TIFF block stands: IFD0 (which points at the Exif IFD), or
// the Exif IFD itself (a CR3's CMT2 block).
enum class FirstIfd { Ifd0, Exif };

// Reads the TIFF block [begin, end): the header, the first directory and, from IFD0, the Exif
// IFD. A block cut short keeps the entries read before the cut.
void ReadTiffBlock(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags,
                   FirstIfd first = FirstIfd::Ifd0);

// The same for an Exif block that may or may not begin with the "Exif\0\0" of a JPEG's APP1:
// PNG, WebP and HEIF writers differ.
void ReadExifBlock(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags);

// At least 8 digits, not all zero: a date a camera set.
bool IsDate(std::string_view text);

// Takes the capture time from the tags: DateTimeOriginal, else CreateDate. False when
// neither holds a date.
bool TakeExifTime(const ExifTags& tags, CaptureTime& time);

// One reader per container family. Each is given a file whose first bytes name its family
// and fills `time`.
void ReadJpeg(BoundedReader& reader, CaptureTime& time);
void ReadRaf(BoundedReader& reader, CaptureTime& time);
void ReadTiffFile(BoundedReader& reader, CaptureTime& time);
void ReadIsoMedia(BoundedReader& reader, CaptureTime& time);
void ReadPng(BoundedReader& reader, CaptureTime& time);
void ReadRiff(BoundedReader& reader, CaptureTime& time);

// The JPEG walk alone, over the part [begin, end) of the file: the Exif of its first APP1.
void ReadJpegExif(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags);

// Big-endian numbers of the box and chunk formats, whatever a TIFF block's byte order.
inline std::uint16_t Be16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::uint32_t Be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(Be16(p)) << 16 | Be16(p + 2);
}
inline std::uint64_t Be64(const unsigned char* p) {
  return static_cast<std::uint64_t>(Be32(p)) << 32 | Be32(p + 4);
}
constexpr std::uint32_t FourCc(const char (&s)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

}  // namespace fotarel::capture::detail

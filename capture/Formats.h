// SPDX-License-Identifier: GPL-3.0-or-later
// What the readers of the container families share: the Exif tags they look for, the TIFF
// walk that every family ends in, and one entry point per family.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // XMP's exif:DateTimeOriginal and photoshop:DateCreated as stored (ISO 8601), read only
  // where the Exif holds no date.
  std::string xmpDateTimeOriginal, xmpDateCreated;
  // IPTC's DateCreated ("CCYYMMDD") and TimeCreated ("HHMMSS+HHMM") as stored: the date of
  // a photo that a program described, and the time of day that goes with a date alone.
  std::string iptcDate, iptcTime;
};

// Where the first directory of a TIFF block stands: IFD0 (which points at the Exif IFD), or
// the Exif IFD itself (a CR3's CMT2 block).
enum class FirstIfd { Ifd0, Exif };

// Reads the TIFF block [begin, end): the header, the first directory and, from IFD0, the Exif
// IFD and, when these hold no date, the XMP packet. A block cut short keeps the entries read
// before the cut.
void ReadTiffBlock(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags,
                   FirstIfd first = FirstIfd::Ifd0);
// The same for directories without a TIFF header: IFD0 at `ifd0`, offsets from `base`, in the
// byte order `reader.bigEndian` says.
void ReadTiffDirectories(BoundedReader& reader, std::uint64_t base, std::uint64_t ifd0,
                         std::uint64_t end, ExifTags& tags, FirstIfd first = FirstIfd::Ifd0);

// The same for an Exif block that may or may not begin with the "Exif\0\0" of a JPEG's APP1:
// PNG, WebP and HEIF writers differ.
void ReadExifBlock(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags);

// At least 8 digits, not all zero: a date a camera set.
bool IsDate(std::string_view text);
// Whether DateTimeOriginal or CreateDate holds a date.
bool HasExifDate(const ExifTags& tags);

// Takes the capture time from the tags: DateTimeOriginal, else CreateDate, else XMP's
// DateTimeOriginal, else its DateCreated, else IPTC's DateCreated and TimeCreated. A date
// without its time of day ("2006-10-29") is a capture time only with the IPTC TimeCreated of
// the same file: midnight is never made up. False when none holds a date.
bool TakeExifTime(const ExifTags& tags, CaptureTime& time);

// An ISO 8601 date as XMP and QuickTime write it, "2019-07-24T11:25:40+0300", as
// "YYYY:MM:DD HH:MM:SS": the zone with or without its colon, "Z" or none, a fraction of a
// second; without seconds ("YYYY:MM:DD HH:MM"), or a date alone ("YYYY:MM:DD"). False, and
// `time` untouched, for anything else.
bool TakeIsoDate(std::string_view text, CaptureTime& time);

// "YYYY:MM:DD HH:MM:SS" of a count of seconds since 1970 as a UTC calendar; false beyond the
// years 1 to 9999.
bool CalendarText(std::int64_t seconds, std::string& text);

// Reads the XMP packet [begin, end) into the tags' XMP dates, unless the Exif holds a date.
// The packet is read a window at a time, so its size costs no memory.
void ReadXmpPacket(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags);

// One reader per container family. Each is given a file whose first bytes name its family
// and fills `time`.
void ReadJpeg(BoundedReader& reader, CaptureTime& time);
void ReadRaf(BoundedReader& reader, CaptureTime& time);
void ReadTiffFile(BoundedReader& reader, CaptureTime& time);
void ReadIsoMedia(BoundedReader& reader, CaptureTime& time);
void ReadPng(BoundedReader& reader, CaptureTime& time);
void ReadRiff(BoundedReader& reader, CaptureTime& time);
void ReadAvi(BoundedReader& reader, CaptureTime& time);
void ReadMrw(BoundedReader& reader, CaptureTime& time);
void ReadX3f(BoundedReader& reader, CaptureTime& time);
void ReadCrw(BoundedReader& reader, CaptureTime& time);
void ReadTransportStream(BoundedReader& reader, CaptureTime& time);
void ReadDv(BoundedReader& reader, CaptureTime& time);
void ReadClipXml(BoundedReader& reader, CaptureTime& time);
void ReadJxl(BoundedReader& reader, CaptureTime& time);

// A stored JPEG picture [begin, begin + length) of the file, as a list may show it.
struct PicturePlace {
  std::uint64_t begin = 0, length = 0;
};
// The pictures an ISO media file keeps beside its photo, without decoding it: a CR3's
// thumbnail (THMB in the Canon box of the movie box) and its preview (PRVW in its preview
// box), and a HEIF's thumbnail items stored as JPEG. Each lies inside its box and the file;
// whether it is a JPEG is the caller's to check.
std::vector<PicturePlace> FindIsoMediaPictures(BoundedReader& reader);

// A RIFF chunk (WebP, AVI): a 4-byte type, a little-endian 4-byte size and the data [data,
// end), padded to an even length; the next chunk begins at `next`. A LIST chunk's data begins
// with its list type.
struct RiffChunk {
  std::uint32_t type = 0;  // as FourCc() gives it
  std::uint64_t data = 0, end = 0, next = 0;
};
// The chunk at `at`, or none when it does not fit before `parentEnd`.
std::optional<RiffChunk> ReadRiffChunk(BoundedReader& reader, std::uint64_t at,
                                       std::uint64_t parentEnd);
// Where the chunks of the RIFF file end: its stated size, or the file's end if that is sooner
// (a file cut short still has its whole chunks before the cut).
std::uint64_t RiffEnd(BoundedReader& reader);

// Whether the file is an MPEG transport stream: packets of 188 bytes, or of 192 with a time
// code before each, that begin with their sync byte.
bool IsTransportStream(BoundedReader& reader);

// The IPTC record of a Photoshop APP13 segment's body [begin, end): DateCreated and
// TimeCreated into the tags.
void ReadPhotoshopIptc(BoundedReader& reader, std::uint64_t begin, std::uint64_t end,
                       ExifTags& tags);

// The JPEG walk alone, over the part [begin, end) of the file: the Exif of its first APP1.
void ReadJpegExif(BoundedReader& reader, std::uint64_t begin, std::uint64_t end, ExifTags& tags);

// Numbers of the box and chunk formats in their fixed byte order, whatever a TIFF block's.
inline std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}
inline std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(Le16(p + 2)) << 16 | Le16(p);
}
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

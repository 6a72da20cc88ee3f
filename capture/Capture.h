// SPDX-License-Identifier: GPL-3.0-or-later
// The capture time of a photo or video, read from the file's content whatever its name says:
// JPEG, TIFF and the TIFF-based RAW formats, RAF, MRW, X3F, CRW, HEIF/AVIF, CR3, PNG, WebP,
// JPEG XL, and the videos MP4/MOV/3GP, AVI, AVCHD (MTS, M2TS) and DV, and a Sony clip's XML.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fotarel::platform {
class ReadOnlyFile;
}

namespace fotarel::capture {

struct CaptureTime {
  // A capture date was found.
  bool found = false;
  // "YYYY:MM:DD HH:MM:SS" as stored (the camera's local clock), or a video's UTC time.
  std::string dateTime;
  // SubSecTimeOriginal digits as stored (for CreateDate: SubSecTimeDigitized); empty when none.
  std::string subSeconds;
  // OffsetTimeOriginal as stored, e.g. "+02:00"; empty when none.
  std::string offset;
  // dateTime is UTC (a video's mvhd creation time, or a date written with "Z"): offset is
  // then "+00:00".
  bool utc = false;
  // dateTime is a movie header's count of seconds (mvhd): with utc, as stored, which some
  // cameras write in their own clock; without, moved by the zone the file stores beside it.
  bool movieHeader = false;
  // The maker a movie's own boxes name, for whose clock its header keeps: "Canon" (CNTH, CNCV,
  // CNMN), "GoPro " and the firmware (FIRM, as "HD7.01.01.90.00"), "DJI"; empty when none.
  std::string maker;
  // Exif Model (IFD0 0x0110), or a QuickTime video's model key; trimmed of trailing zeros
  // and spaces; empty when none.
  std::string model;
  // "JPEG", "CR2", "HEIC", "MOV", ... as the content shows it, for logs and tests; empty when
  // the content is of no family the reader knows.
  std::string format;
};

// `text` without the blanks and zero bytes that pad it at either end: a camera's model
// stored as "Canon EOS 40D\0\0" or " NIKON ", an XMP value on lines of its own.
std::string_view Trimmed(std::string_view text);

// A system failure while reading: an open or a read refused (error() is its errno), or the
// file shrinking under the reader (error() 0). what() names the file and gives the reason.
class CaptureReadError : public std::runtime_error {
 public:
  CaptureReadError(std::string what, int error) : std::runtime_error(what), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// Reads the capture time from the file's content whatever its extension. Content that is not
// understood, damaged or cut short: found == false (a date read before the damage counts).
// A system failure (the open or a read refused, a name that is gone or is no regular file):
// throws CaptureReadError. A date of all zeros (a camera whose clock was never set) counts as
// none.
CaptureTime ReadCaptureTime(const std::string& path);
// The same, also telling how many reads of the file it took (for the benchmark).
CaptureTime ReadCaptureTime(const std::string& path, int& reads);
// The same for a file opened already, read from its start; `path` names it in the errors.
CaptureTime ReadCaptureTime(platform::ReadOnlyFile& file, const std::string& path);

// The capture time of an XMP sidecar (IMG_0003.XMP or IMG_0003.CR2.xmp beside its photo):
// its exif:DateTimeOriginal, else its photoshop:DateCreated, for a photo whose own file holds
// no date. Fails as ReadCaptureTime does.
CaptureTime ReadXmpSidecar(const std::string& path);
CaptureTime ReadXmpSidecar(platform::ReadOnlyFile& file, const std::string& path);

// What a file of a known extension holds, as far as its name tells: the reader itself goes
// by the content.
enum class MediaKind { Raw, Still, Video };
struct KnownFormat {
  std::string_view extension;  // lower case, without the dot
  MediaKind kind;
};
const std::vector<KnownFormat>& KnownFormats();

// The extensions (lower case, without the dot) the reader knows, for the command line's
// default list.
const std::vector<std::string_view>& KnownExtensions();

}  // namespace fotarel::capture

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Capture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Files.h"
#include "Formats.h"
#include "System.h"

namespace fotarel::capture {

namespace detail {

bool IsDate(std::string_view text) {
  int digits = 0;
  bool set = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
      set = set || c != '0';
    }
  }
  return digits >= 8 && set;
}

bool HasExifDate(const ExifTags& tags) {
  return IsDate(tags.dateTimeOriginal) || IsDate(tags.dateTimeDigitized);
}

namespace {

// IPTC's TimeCreated, "HHMMSS" and a zone "+HHMM", as " HH:MM:SS" and "+HH:MM"; false when
// it holds no time of day in that form.
bool IptcTimeOfDay(std::string_view text, std::string& clock, std::string& offset) {
  const auto digits = [&](std::size_t at, std::size_t n) {
    if (text.size() < at + n) return false;
    return std::all_of(text.begin() + at, text.begin() + at + n,
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(0, 6)) return false;
  clock = " " + std::string(text.substr(0, 2)) + ":" + std::string(text.substr(2, 2)) + ":" +
          std::string(text.substr(4, 2));
  offset.clear();
  if (text.size() >= 11 && (text[6] == '+' || text[6] == '-') && digits(7, 4))
    offset = std::string(text.substr(6, 3)) + ":" + std::string(text.substr(9, 2));
  return true;
}

// An XMP date as TakeIsoDate reads it, but a date alone only with the file's IPTC time of
// day.
bool TakeTimedDate(std::string_view text, std::string_view iptcTime, CaptureTime& time) {
  CaptureTime read;
  if (!TakeIsoDate(text, read)) return false;
  if (read.dateTime.size() == 10) {
    std::string clock, offset;
    if (!IptcTimeOfDay(iptcTime, clock, offset)) return false;
    read.dateTime += clock;
    read.offset = offset;
    read.utc = false;
  }
  time.dateTime = std::move(read.dateTime);
  time.subSeconds = std::move(read.subSeconds);
  time.offset = std::move(read.offset);
  time.utc = read.utc;
  return true;
}

// IPTC's DateCreated "CCYYMMDD" with its TimeCreated; a date alone is none.
bool TakeIptcDate(std::string_view date, std::string_view iptcTime, CaptureTime& time) {
  std::string clock, offset;
  if (date.size() != 8 || !IsDate(date) || !IptcTimeOfDay(iptcTime, clock, offset)) return false;
  if (!std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  time.dateTime = std::string(date.substr(0, 4)) + ":" + std::string(date.substr(4, 2)) + ":" +
                  std::string(date.substr(6, 2)) + clock;
  time.subSeconds.clear();
  time.offset = offset;
  time.utc = false;
  return true;
}

}  // namespace

// DateTimeOriginal is the moment the shutter opened. CreateDate (DateTimeDigitized) is the
// moment the picture became digital data: the same for a camera's own files, but for a scan
// of a film, or a copy that a program re-encoded, it is the later time of the scan or the
// conversion. So it is taken, with its own sub-seconds and offset, only when the file has no
// DateTimeOriginal. XMP's dates come last: programs write them, and rewrite them, more
// freely than cameras write Exif.
bool TakeExifTime(const ExifTags& tags, CaptureTime& time) {
  time.model = tags.model;
  if (IsDate(tags.dateTimeOriginal)) {
    time.dateTime = tags.dateTimeOriginal;
    time.subSeconds = tags.subSecOriginal;
    time.offset = tags.offsetOriginal;
  } else if (IsDate(tags.dateTimeDigitized)) {
    time.dateTime = tags.dateTimeDigitized;
    time.subSeconds = tags.subSecDigitized;
    time.offset = tags.offsetDigitized;
  } else if (TakeTimedDate(tags.xmpDateTimeOriginal, tags.iptcTime, time) ||
             TakeTimedDate(tags.xmpDateCreated, tags.iptcTime, time) ||
             TakeIptcDate(tags.iptcDate, tags.iptcTime, time)) {
    time.found = true;
    return true;
  } else {
    return false;
  }
  time.utc = false;
  time.found = true;
  return true;
}

namespace {

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The zone after a date: "", "Z", "+03:00", "+0300" or "+03" (XMP's own form has the colon).
bool TakeZone(std::string_view rest, std::string& offset, bool& utc) {
  utc = false;
  offset.clear();
  if (rest.empty()) return true;
  if (rest == "Z") {
    offset = "+00:00";
    utc = true;
    return true;
  }
  if (rest.size() < 3 || (rest[0] != '+' && rest[0] != '-') || !IsDigits(rest.substr(1, 2)))
    return false;
  std::string_view minutes = rest.substr(3);
  if (!minutes.empty() && minutes[0] == ':') minutes.remove_prefix(1);
  if (minutes.empty()) minutes = "00";
  if (!IsDigits(minutes) || minutes.size() != 2) return false;
  offset = std::string(rest.substr(0, 3)) + ":" + std::string(minutes);
  return true;
}

}  // namespace

bool TakeIsoDate(std::string_view text, CaptureTime& time) {
  const auto digitsAt = [&](std::size_t at, std::size_t n) {
    return text.size() >= at + n && IsDigits(text.substr(at, n));
  };
  // Some editors write XMP dates in Exif's colon form, "2002:07:13 15:58:28"; read alike.
  const bool dashes = text.size() >= 8 && text[4] == '-' && text[7] == '-';
  const bool colons = text.size() >= 8 && text[4] == ':' && text[7] == ':';
  if (!digitsAt(0, 4) || !digitsAt(5, 2) || !digitsAt(8, 2) || (!dashes && !colons)) return false;
  std::string date(text.substr(0, 10));
  date[4] = date[7] = ':';
  std::string_view rest = text.substr(10);
  bool seconds = false;
  // A time, "T11:25", then ":40" and ".25" when there; none is made up where the text has
  // none, so that a date without seconds stays one ("2019:07:24 11:25").
  if (!rest.empty()) {
    if ((rest[0] != 'T' && rest[0] != ' ') || !digitsAt(11, 2) || !digitsAt(14, 2) ||
        text[13] != ':')
      return false;
    date += " " + std::string(text.substr(11, 5));
    rest = text.substr(16);
    if (rest.size() >= 3 && rest[0] == ':' && IsDigits(rest.substr(1, 2))) {
      date += std::string(rest.substr(0, 3));
      rest.remove_prefix(3);
      seconds = true;
    }
  }
  if (!IsDate(date)) return false;
  std::string subSeconds;
  if (seconds && !rest.empty() && rest[0] == '.') {
    std::size_t n = 1;
    while (n < rest.size() && IsDigits(rest.substr(n, 1))) ++n;
    subSeconds = rest.substr(1, n - 1);
    rest.remove_prefix(n);
  }
  std::string offset;
  bool utc = false;
  if (!TakeZone(rest, offset, utc)) return false;
  time.dateTime = std::move(date);
  time.subSeconds = std::move(subSeconds);
  time.offset = std::move(offset);
  time.utc = utc;
  return true;
}

bool CalendarText(std::int64_t seconds, std::string& text) {
  using namespace std::chrono;
  constexpr std::int64_t kYear1 = -62135596800, kYear10000 = 253402300800;
  if (seconds < kYear1 || seconds >= kYear10000) return false;
  const sys_seconds moment{std::chrono::seconds(seconds)};
  const auto day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss clock{moment - day};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d:%02u:%02u %02d:%02d:%02d",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  text = buffer;
  return true;
}

}  // namespace detail

namespace {

using detail::BoundedReader;
using platform::ReadFailure;
using platform::ReadOnlyFile;

bool Starts(const unsigned char* head, std::size_t size, std::size_t at, std::string_view magic) {
  return size >= at + magic.size() && std::memcmp(head + at, magic.data(), magic.size()) == 0;
}

// The family, from the first bytes alone: the name of a file says nothing reliable.
void ReadByContent(BoundedReader& reader, CaptureTime& time) {
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(reader.size(), 16));
  const unsigned char* head = reader.Bytes(0, n);
  auto is = [&](std::size_t at, std::string_view magic) { return Starts(head, n, at, magic); };
  using namespace std::string_view_literals;
  if (is(0, "\xFF\xD8"sv)) return detail::ReadJpeg(reader, time);
  if (is(0, "II*\0"sv) || is(0, "MM\0*"sv) || is(0, "IIRO"sv) || is(0, "IIRS"sv) ||
      is(0, "MMOR"sv) || is(0, "IIU\0"sv)) {
    return detail::ReadTiffFile(reader, time);
  }
  if (is(0, "FUJIFILMCCD-RAW "sv)) return detail::ReadRaf(reader, time);
  if (is(0, "\x89PNG\r\n\x1A\n"sv)) return detail::ReadPng(reader, time);
  if (is(0, "\0\0\0\x0CJXL \r\n\x87\n"sv)) return detail::ReadJxl(reader, time);
  if (is(0, "RIFF"sv) && is(8, "WEBP"sv)) return detail::ReadRiff(reader, time);
  if (is(0, "RIFF"sv) && is(8, "AVI "sv)) return detail::ReadAvi(reader, time);
  if (is(0, "\0MRM"sv)) return detail::ReadMrw(reader, time);
  if (is(0, "FOVb"sv)) return detail::ReadX3f(reader, time);
  if ((is(0, "II"sv) || is(0, "MM"sv)) && is(6, "HEAPCCDR"sv)) return detail::ReadCrw(reader, time);
  // ISO files begin with ftyp; QuickTime files older than ftyp with one of these boxes.
  for (std::string_view type :
       {"ftyp"sv, "moov"sv, "mdat"sv, "wide"sv, "free"sv, "skip"sv, "pnot"sv}) {
    if (is(4, type)) return detail::ReadIsoMedia(reader, time);
  }
  // A DIF sequence's header block: its ID, then the 625/50 flag and reserved bits set.
  if (is(0, "\x1F\x07\x00"sv) && n > 3 && (head[3] & 0x7F) == 0x3F)
    return detail::ReadDv(reader, time);
  if (detail::IsTransportStream(reader)) return detail::ReadTransportStream(reader, time);
  if (is(0, "<?xml"sv) || is(0, "\xEF\xBB\xBF<?xml"sv)) return detail::ReadClipXml(reader, time);
}

[[noreturn]] void ThrowOpenError(const std::string& path, const ReadOnlyFile& file) {
  throw CaptureReadError("cannot open " + path + ": " + platform::ErrorText(file.error()),
                         file.error());
}

}  // namespace

namespace {

// The capture time of the open `file` as `read` finds it, and how many reads it took.
template <class Read>
CaptureTime ReadOpened(ReadOnlyFile& file, const std::string& path, int& reads, Read read) {
  CaptureTime time;
  BoundedReader reader(file);
  try {
    read(reader, time);
  } catch (const ReadFailure& failure) {
    if (failure.kind() != ReadFailure::Kind::Cut) {
      throw CaptureReadError(path + ": " + failure.what(), failure.error());
    }
  }
  reads = reader.reads();
  return time;
}

// A sidecar is an XMP packet alone, whatever it begins with.
void ReadSidecar(BoundedReader& reader, CaptureTime& time) {
  time.format = "XMP";
  detail::ExifTags tags;
  detail::ReadXmpPacket(reader, 0, reader.size(), tags);
  detail::TakeExifTime(tags, time);
}

ReadOnlyFile Opened(const std::string& path) {
  ReadOnlyFile file;
  if (file.Open(path) != ReadOnlyFile::OpenResult::Opened) ThrowOpenError(path, file);
  return file;
}

}  // namespace

CaptureTime ReadCaptureTime(const std::string& path, int& reads) {
  ReadOnlyFile file = Opened(path);
  return ReadOpened(file, path, reads, ReadByContent);
}

CaptureTime ReadCaptureTime(ReadOnlyFile& file, const std::string& path) {
  int reads = 0;
  return ReadOpened(file, path, reads, ReadByContent);
}

CaptureTime ReadCaptureTime(const std::string& path) {
  int reads = 0;
  return ReadCaptureTime(path, reads);
}

CaptureTime ReadXmpSidecar(const std::string& path) {
  ReadOnlyFile file = Opened(path);
  return ReadXmpSidecar(file, path);
}

CaptureTime ReadXmpSidecar(ReadOnlyFile& file, const std::string& path) {
  int reads = 0;
  return ReadOpened(file, path, reads, ReadSidecar);
}

const std::vector<KnownFormat>& KnownFormats() {
  using enum MediaKind;
  static const std::vector<KnownFormat> kFormats = {
      {"jpg", Still},  {"jpeg", Still}, {"jpe", Still},                    // JPEG
      {"tif", Still},  {"tiff", Still},                                    // TIFF
      {"cr2", Raw},    {"nef", Raw},    {"nrw", Raw},    {"arw", Raw},     // and its RAW formats
      {"sr2", Raw},    {"dng", Raw},    {"gpr", Raw},    {"orf", Raw},     //
      {"pef", Raw},    {"rw2", Raw},    {"rwl", Raw},    {"srw", Raw},     //
      {"erf", Raw},    {"3fr", Raw},                                       //
      {"raf", Raw},                                                        // RAF
      {"heic", Still}, {"heif", Still}, {"hif", Still},  {"avif", Still},  // ISO stills
      {"cr3", Raw},                                                        //
      {"mp4", Video},  {"mov", Video},  {"m4v", Video},  {"3gp", Video},   // ISO videos
      {"3g2", Video},                                                      //
      {"png", Still},  {"webp", Still},  {"jxl", Still},                   //
      {"mrw", Raw},    {"x3f", Raw},    {"crw", Raw},                      // RAW of their own
      {"avi", Video},  {"mts", Video},  {"m2ts", Video}, {"dv", Video}};   // videos of their own
  return kFormats;
}

const std::vector<std::string_view>& KnownExtensions() {
  static const std::vector<std::string_view> kExtensions = [] {
    std::vector<std::string_view> extensions;
    for (const KnownFormat& format : KnownFormats()) extensions.push_back(format.extension);
    return extensions;
  }();
  return kExtensions;
}

std::string_view Trimmed(std::string_view text) {
  const auto padding = [](char c) {
    return c == ' ' || c == '\0' || c == '\t' || c == '\n' || c == '\r';
  };
  while (!text.empty() && padding(text.front())) text.remove_prefix(1);
  while (!text.empty() && padding(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace fotarel::capture

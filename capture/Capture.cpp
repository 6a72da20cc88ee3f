#include "Capture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Files.h"
#include "Formats.h"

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

// DateTimeOriginal is the moment the shutter opened. CreateDate (DateTimeDigitized) is the
// moment the picture became digital data: the same for a camera's own files, but for a scan
// of a film, or a copy that a program re-encoded, it is the later time of the scan or the
// conversion. So it is taken, with its own sub-seconds and offset, only when the file has no
// DateTimeOriginal.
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
  } else {
    return false;
  }
  time.utc = false;
  time.found = true;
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
  if (is(0, "RIFF"sv) && is(8, "WEBP"sv)) return detail::ReadRiff(reader, time);
  // ISO files begin with ftyp; QuickTime files older than ftyp with one of these boxes.
  for (std::string_view type :
       {"ftyp"sv, "moov"sv, "mdat"sv, "wide"sv, "free"sv, "skip"sv, "pnot"sv}) {
    if (is(4, type)) return detail::ReadIsoMedia(reader, time);
  }
}

[[noreturn]] void ThrowOpenError(const std::string& path, const ReadOnlyFile& file) {
  throw CaptureReadError("cannot open " + path + ": " + platform::ErrorText(file.error()),
                         file.error());
}

}  // namespace

namespace {

// The capture time of the open `file`, and how many reads it took.
CaptureTime ReadOpened(ReadOnlyFile& file, const std::string& path, int& reads) {
  CaptureTime time;
  BoundedReader reader(file);
  try {
    ReadByContent(reader, time);
  } catch (const ReadFailure& failure) {
    if (failure.kind() != ReadFailure::Kind::Cut) {
      throw CaptureReadError(path + ": " + failure.what(), failure.error());
    }
  }
  reads = reader.reads();
  return time;
}

}  // namespace

CaptureTime ReadCaptureTime(const std::string& path, int& reads) {
  ReadOnlyFile file;
  if (file.Open(path) != ReadOnlyFile::OpenResult::Opened) ThrowOpenError(path, file);
  return ReadOpened(file, path, reads);
}

CaptureTime ReadCaptureTime(ReadOnlyFile& file, const std::string& path) {
  int reads = 0;
  return ReadOpened(file, path, reads);
}

CaptureTime ReadCaptureTime(const std::string& path) {
  int reads = 0;
  return ReadCaptureTime(path, reads);
}

const std::vector<KnownFormat>& KnownFormats() {
  using enum MediaKind;
  static const std::vector<KnownFormat> kFormats = {
      {"jpg", Still},  {"jpeg", Still}, {"jpe", Still},                   // JPEG
      {"tif", Still},  {"tiff", Still},                                   // TIFF
      {"cr2", Raw},    {"nef", Raw},    {"nrw", Raw},   {"arw", Raw},     // and its RAW formats
      {"sr2", Raw},    {"dng", Raw},    {"gpr", Raw},   {"orf", Raw},     //
      {"pef", Raw},    {"rw2", Raw},    {"rwl", Raw},   {"srw", Raw},     //
      {"erf", Raw},    {"3fr", Raw},                                      //
      {"raf", Raw},                                                       // RAF
      {"heic", Still}, {"heif", Still}, {"hif", Still}, {"avif", Still},  // ISO stills
      {"cr3", Raw},                                                       //
      {"mp4", Video},  {"mov", Video},  {"m4v", Video}, {"3gp", Video},   // ISO videos
      {"3g2", Video},                                                     //
      {"png", Still},  {"webp", Still}};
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

}  // namespace fotarel::capture

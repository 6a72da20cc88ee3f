// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeSources.h"

#include <cerrno>
#include <new>

#include "Exif.h"
#include "Files.h"
#include "Folders.h"
#include "LocalTime.h"
#include "System.h"

namespace fotarel {

bool ParseExifDate(std::string_view text, TPhotoTime& PhotoTime) {
  char digits[14];
  std::size_t n = 0;
  bool allZero = true;
  for (char c : text) {
    if (c >= '0' && c <= '9' && n < sizeof digits) {
      digits[n++] = c;
      allZero = allZero && c == '0';
    }
  }
  if (n < 8 || allZero) return false;
  auto piece = [&](std::size_t at, std::size_t width) {
    if (at + width > n) return 0;  // a piece the text does not supply in full
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) value = value * 10 + (digits[i] - '0');
    return value;
  };
  PhotoTime = {piece(0, 4), piece(4, 2), piece(6, 2), piece(8, 2), piece(10, 2), piece(12, 2)};
  return true;
}

namespace {

// The date of `exif` once read by `read`, or why there is none.
template <typename Read>
SourceOutcome ExifDate(std::string_view name, TPhotoTime& PhotoTime, LogSink& log, Read read,
                       std::string* model = nullptr, std::string* subSeconds = nullptr) {
  TExif exif;
  try {
    read(exif);
  } catch (const ExifReadError& e) {
    // A header that breaks off after its date still gives that date; a system error
    // means the file was not read at all.
    if (e.error() != 0) return {SourceResult::NotRead, e.error()};
  } catch (const std::bad_alloc&) {
    return {SourceResult::NotRead, ENOMEM};
  }
  if (ParseExifDate(exif.DateTimeOriginal(), PhotoTime)) {
    if (model) *model = exif.Model();
    if (subSeconds) *subSeconds = exif.SubSecTimeOriginal();
    return {};
  }
  log.Line(std::string(name) + "--> No EXIF found");
  return {SourceResult::NoDate, 0};
}

SourceOutcome FromLastWrite(std::int64_t seconds, TPhotoTime& PhotoTime) {
  const auto local = platform::ToLocalTime(seconds);
  if (!local) return {SourceResult::NotRead, EOVERFLOW};
  PhotoTime = {local->Year, local->Month, local->Day, local->Hour, local->Minute, local->Second};
  return {};
}

}  // namespace

SourceOutcome ObdelajEXIF(const std::string& folder, std::string_view name, TPhotoTime& PhotoTime,
                          LogSink& log) {
  const std::string path = platform::JoinPath(folder, name);
  return ExifDate(name, PhotoTime, log, [&](TExif& exif) { exif.ReadFromFile(path); });
}

SourceOutcome ObdelajEXIF(platform::ReadOnlyFile& file, std::string_view name,
                          TPhotoTime& PhotoTime, LogSink& log, std::string* model,
                          std::string* subSeconds) {
  const std::string path(name);
  return ExifDate(
      name, PhotoTime, log, [&](TExif& exif) { exif.ReadFromFile(file, path); }, model,
      subSeconds);
}

SourceOutcome ObdelajFile(const platform::ReadOnlyFile& file, TPhotoTime& PhotoTime) {
  return FromLastWrite(file.lastWriteSeconds(), PhotoTime);
}

SourceOutcome ObdelajFile(const std::string& folder, std::string_view name, TPhotoTime& PhotoTime) {
  return ObdelajFile(platform::StatFile(platform::JoinPath(folder, name)), PhotoTime);
}

SourceOutcome ObdelajFile(const platform::FileStatus& status, TPhotoTime& PhotoTime) {
  if (!status.exists) {
    return {platform::IsGone(status.error) ? SourceResult::Missing : SourceResult::NotRead,
            status.error};
  }
  if (!status.regular) return {SourceResult::Missing, 0};
  return FromLastWrite(status.lastWriteSeconds, PhotoTime);
}

}  // namespace fotarel
